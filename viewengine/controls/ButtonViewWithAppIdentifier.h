#pragma once

#include <memory>
#include <optional>

#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "viewengine/analytics/Interactable.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// The button of a node that stands for an application outside the kiosk (its
// "externalAppIdentifier"). It looks and disables like the plain button and reports its tapped
// event on a tap or on the accessibility default action; it runs no content actions, no
// dismissal and no actions of its own (the common behaviour runs the node's actions).
class ButtonViewWithAppIdentifier final : public Interactable {
public:
    ButtonViewWithAppIdentifier(std::shared_ptr<CompositeSettings> settings,
        std::shared_ptr<ContentProvider> contentProvider, std::shared_ptr<ViewData> data,
        std::optional<platform::ui::GeometryProxy> geometry);

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    // Reports the tapped event, then resolves the application's identifier.
    void handleTap() const;

    platform::ui::View body() const;

private:
    std::shared_ptr<CompositeSettings> settings_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::shared_ptr<ViewData> data_;
    std::optional<platform::ui::GeometryProxy> geometry_;
};

// The application button of a node, with the page's store from the environment. Evaluated again
// when the node changes; above any page nothing is shown.
platform::ui::View buttonViewWithAppIdentifier(std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry = std::nullopt);

} // namespace vitrane::ui
