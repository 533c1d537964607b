#pragma once

#include <memory>
#include <optional>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/graphics/Color.h"
#include "viewengine/properties/ColorScheme.h"

namespace platform::ui {
class BodyContext;
}

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// What the graphic views share: the node they show (read through its variations with the page's
// content provider), the parent's geometry, and the page settings of their environment, which
// the common view behaviour gets when a view ends its body.
class GraphicNodeView : public platform::ui::Component {
public:
    GraphicNodeView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::optional<platform::ui::GeometryProxy> geometry);

    // The node and the provider its variations resolve with.
    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    // A colour of the node across its variations (compared as colours, so a variation counts
    // when its colour resolves to another than a blank node's); none when it does not resolve.
    enum class NodeColor { color, stroke };
    std::optional<platform::ui::Color> resolvedColor(NodeColor which, Appearance appearance) const;

protected:
    // Re-evaluates the view whenever the node announces a change; the page settings above.
    std::shared_ptr<CompositeSettings> observe(platform::ui::BodyContext& context) const;
    // The content with the behaviour every view of a node ends with.
    platform::ui::View withCommonBehaviour(
        const platform::ui::View& content, const std::shared_ptr<CompositeSettings>& settings) const;
    // The view, reporting the node's first "appeared" user event (in list order, across the
    // node's variations) each time it comes on show.
    platform::ui::View reportingAppearance(const platform::ui::View& view) const;

    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::optional<platform::ui::GeometryProxy> geometry_;
};

// The appearance named colours resolve in: the colour scheme of the environment.
Appearance environmentAppearance(platform::ui::BodyContext& context);

} // namespace vitrane::ui
