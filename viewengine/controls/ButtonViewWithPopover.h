#pragma once

#include <memory>
#include <optional>

#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/runtime/State.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// The button of a node that shows its popover content hanging below it ("showPopover"). It looks
// and disables like the plain button; a tap opens the popover and switches the page's
// "showSpacers" visibility on. The node's own actions run on the same tap through the common
// behaviour; no tap event is reported. When the content goes away the node's first view tag is
// announced as dismissed.
class ButtonViewWithPopover final {
public:
    ButtonViewWithPopover(std::shared_ptr<ContentProvider> contentProvider, std::shared_ptr<ViewData> data,
        std::optional<platform::ui::GeometryProxy> geometry, platform::ui::State<bool> popoverDisplayed,
        std::shared_ptr<CompositeSettings> settings);

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    void performTap() const;
    // Sends the node's first view tag, and only that one, through the page's dismissal publisher.
    void announceDismissal() const;

    platform::ui::View body() const;

private:
    std::shared_ptr<ContentProvider> contentProvider_;
    std::shared_ptr<ViewData> data_;
    std::optional<platform::ui::GeometryProxy> geometry_;
    platform::ui::State<bool> popoverDisplayed_;
    std::shared_ptr<CompositeSettings> settings_;
};

// The popover button of a node, with the page's store from the environment; `popoverDisplayed` is
// the initial value of its shown flag.
platform::ui::View buttonViewWithPopover(std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry = std::nullopt, bool popoverDisplayed = false);

} // namespace vitrane::ui
