#pragma once

#include "platform/ui/description/Binding.h"
#include "viewengine/modifiers/QVModifier.h"

namespace vitrane::ui {

// Runs the node's on-appear actions, as they resolve then, each time its view comes on show.
class OnAppearEventModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 23;
    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Runs the node's on-disappear actions, as they resolve then, each time its view leaves.
class OnDisappearEventModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 25;
    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Runs the node's session-reset actions each time the host starts a new user session (whoever
// posts it), while the view is shown.
class OnSessionResetEventModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 26;
    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Records the node's first "scrolled" user event once its view lies below the node's scroll
// threshold in the window: once per identity of the view. An invisible overlay, which takes no
// taps, reads the view's place whenever it changes; the check runs on a later main-queue turn.
class UserEventOnScrollModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 21;
    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;

    // The check for a view whose top edge is at `minY` in the window: below the threshold plus
    // 10 points it has appeared; within those 10 points it appears, animated, unless it already
    // had. The first time the flag turns true the event is recorded.
    void checkPosition(double minY, const platform::ui::Binding<bool>& viewHasAppeared) const;

private:
    void markAppeared(const platform::ui::Binding<bool>& viewHasAppeared) const;
};

} // namespace vitrane::ui
