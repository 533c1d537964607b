#pragma once

#include <optional>

#include "viewengine/modifiers/QVModifier.h"
#include "viewengine/node/UserEvent.h"

namespace vitrane::ui {

// Runs the node's actions when its view is tapped, alongside whatever the content does with the
// tap (buttons and links inside keep working), and when the page's escape gesture names the
// node's state key. The actions are read through the variations at that moment. Plain buttons
// and pickers run their actions themselves and get nothing.
class GestureForDataModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 22;
    GestureForDataModifier(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider, bool embeddedInMenu);

    bool embeddedInMenu() const { return embeddedInMenu_; }

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
    // What a tap does: the node's actions as they resolve now, in list order.
    void performTapAction() const;

private:
    bool embeddedInMenu_ = false;
};

// Records the node's first "tapped" user event on every tap of its view. Buttons record their
// own events and get nothing.
class TapUserEventModifier final : public QVModifier {
public:
    static constexpr int chainPosition = 27;
    using QVModifier::QVModifier;

    // The first event of the resolved list fired by a tap.
    std::optional<UserEvent> tapEvent() const;
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// The first event of the node's resolved user events with that trigger, if any.
std::optional<UserEvent> firstUserEvent(const QVModifier& modifier, UserEventTrigger trigger);

} // namespace vitrane::ui
