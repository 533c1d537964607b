#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls/Toggle.h"
#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/runtime/State.h"
#include "viewengine/controls/ValueControl.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// An on/off toggle whose state is the view's own: it starts off, takes the node's default state
// each time it is shown (a task on the main queue after the showing, so a default of on is a
// change), and every change — a click, a tap on the custom look, a state-change request of the
// page — runs the node's on or off actions (as stored) and reports its value-changed event
// with "true" or "false".
class ToggleView final : public ValueControl {
public:
    ToggleView(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ContentProvider> contentProvider,
        std::shared_ptr<ViewData> data, std::optional<platform::ui::GeometryProxy> geometry,
        platform::ui::State<bool> isOn);

    void applyDefaultState() const;
    void stateChanged(bool isOn) const;
    void performStateActions(bool isOn) const;
    void registerStateProperty() const;

    platform::ui::View body() const;

private:
    platform::ui::State<bool> isOn_;
};

// The node's look: the custom toggle style when the node's (resolved) style asks for it, else
// the framework's.
class CustomToggleStyle {
public:
    CustomToggleStyle(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    platform::ui::View body(const platform::ui::View& content) const;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

// The custom look: the node's on view (child 2) or off view (child 1), without the label; a tap
// flips the state, animated when the node asks for animated changes.
class CustomToggleViewStyle final : public platform::ui::ToggleStyle {
public:
    CustomToggleViewStyle(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    platform::ui::View makeBody(
        const platform::ui::ToggleStyleConfiguration& configuration, platform::ui::BodyContext& context) const override;
    std::string name() const override { return "CustomToggleViewStyle"; }
    void handleTap(const platform::ui::ToggleStyleConfiguration& configuration) const;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

// The toggle of a node where it stands, with the page's store of the environment.
platform::ui::View toggleView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry = std::nullopt);

} // namespace vitrane::ui
