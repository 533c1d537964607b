#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/runtime/State.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// The button of a node that asks a question before anything else happens ("showAlert"). It looks
// and disables like the plain button; a tap only opens the alert held in the node's alert record.
// The node's own actions run on the same tap through the common behaviour, and no tap event is
// reported.
class ButtonViewWithAlert final {
public:
    // What the alert shows: a title, a message and its buttons, each closing it before it runs.
    struct Alert {
        platform::ui::Text title;
        platform::ui::Text message;
        std::vector<platform::ui::AlertButton> buttons;
    };

    ButtonViewWithAlert(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ContentProvider> contentProvider,
        std::shared_ptr<ViewData> data, platform::ui::State<bool> alertDisplayed,
        std::optional<platform::ui::GeometryProxy> geometry);

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    // The alert as the node's record says now (its own values; variations do not apply). With a
    // secondary label there are two buttons running the record's primary and secondary actions;
    // without one a single button, labelled by the primary node, runs that node's own actions.
    Alert makeAlert() const;
    // The text of one alert node with its baseline, kerning, underline and strikethrough.
    platform::ui::Text alertText(const ViewData& node) const;

    platform::ui::View body() const;

private:
    std::shared_ptr<CompositeSettings> settings_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::shared_ptr<ViewData> data_;
    platform::ui::State<bool> alertDisplayed_;
    std::optional<platform::ui::GeometryProxy> geometry_;
};

// The alert button of a node, with the page's store from the environment; `alertDisplayed` is the
// initial value of its shown flag.
platform::ui::View buttonViewWithAlert(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry = std::nullopt, bool alertDisplayed = false);

} // namespace vitrane::ui
