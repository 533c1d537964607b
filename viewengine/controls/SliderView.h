#pragma once

#include <memory>
#include <optional>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "viewengine/controls/ValueControl.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// A slider over the node's (resolved) range and step, bound to the slider value of the node's
// state record. Letting go of the thumb runs the node's own actions and, when the resolved step
// is above 0, reports its value-changed event. A step of 0 or less (or not a number) leaves the
// slider continuous; a range given backwards forms none, and the stored value is shown disabled.
class SliderView final : public ValueControl {
public:
    SliderView(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ContentProvider> contentProvider,
        std::optional<platform::ui::GeometryProxy> geometry, std::shared_ptr<ViewData> data);

    // True when a drag starts (nothing happens), false when it ends.
    void editingChanged(bool editing) const;
    void registerStateProperty() const;
    // Writes go through the node, which announces the change.
    platform::ui::Binding<double> value() const;

    platform::ui::View body() const;
};

// The slider of a node where it stands, with the page's store of the environment.
platform::ui::View sliderView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry = std::nullopt);

} // namespace vitrane::ui
