#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"
#include "viewengine/actions/ChangeLocaleActionInfo.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/actions/ScrollToViewInfo.h"
#include "viewengine/actions/StateChangeActionInfo.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/actions/ViewPresentationActionInfo.h"
#include "viewengine/actions/WindowActionInfo.h"
#include "viewengine/conditions/CompositeCondition.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;

// One step a node performs when something happens to it (a tap, an appearance, a selection, a
// scroll position): its kind, the view it aims at, the payload of its kind, a delay, a switch, a
// condition and a cancellation tag. Pure data; copies share `value`, the state record a set-data
// action installs.
struct Action {
    enum class ActionType {
        setData,
        scrollToView,
        changeState,
        resetSelection,
        clearSelection,
        environmentValue,
        viewPresentation,
        changeLocale,
        cancelPendingAction,
        windowAction,
    };
    friend constexpr auto rawValues(ActionType)
    {
        using T = ActionType;
        return foundation::rawValueTable<T>({{T::setData, "setData"}, {T::scrollToView, "scrollToView"},
            {T::changeState, "changeState"}, {T::resetSelection, "resetSelection"},
            {T::clearSelection, "clearSelection"}, {T::environmentValue, "environmentValue"},
            {T::viewPresentation, "viewPresentation"}, {T::changeLocale, "changeLocale"},
            {T::cancelPendingAction, "cancelPendingAction"}, {T::windowAction, "windowAction"}});
    }

    // Whether the target is named by its state key (`key`) or by a view tag (`viewTag`).
    enum class IdentifierType { viewKey, viewTag };
    friend constexpr auto rawValues(IdentifierType)
    {
        return foundation::rawValueTable<IdentifierType>(
            {{IdentifierType::viewKey, "viewKey"}, {IdentifierType::viewTag, "viewTag"}});
    }

    // Also the key under which a delayed run waits.
    foundation::UUID id = foundation::UUID::random();
    ActionType action = ActionType::setData;
    IdentifierType identifierType = IdentifierType::viewKey;
    // The target's state key; for scrollToView the scroll view's key and for cancelPendingAction
    // the tag to cancel, whatever identifierType says.
    std::string key;
    std::string viewTag;
    // Never null: a set-data action stores this very record for its target.
    std::shared_ptr<StateProperty> value = std::make_shared<StateProperty>();
    ScrollToViewInfo scrollToViewInfo;
    StateChangeActionInfo changeStateActionInfo;
    ChangeLocaleActionInfo changeLocaleActionInfo;
    ContentAction contentActionInfo;
    ViewPresentationActionInfo viewPresentationInfo;
    WindowActionInfo windowActionInfo;
    // Seconds; greater than 0 defers the action, anything else runs it at once.
    double delay = 0;
    bool enabled = true;
    std::string propertyEntryIdentifier;
    // The scroll offsets at which a scroll view fires the action.
    std::optional<double> scrollOffsetX;
    std::optional<double> scrollOffsetY;
    std::string note;
    // The action runs only while this holds; the default always holds and is not evaluated.
    CompositeCondition condition = CompositeCondition::defaultValue();
    std::string conditionName;
    // A delayed run can be cancelled under this tag; empty: not by tag.
    std::string cancellationTag;

    // The state key or the view tag, as identifierType says.
    const std::string& targetIdentifier() const { return identifierType == IdentifierType::viewTag ? viewTag : key; }

    // A delayed run waiting on the main queue, cancellable until it starts.
    class PendingWork;
    struct PendingAction {
        std::string cancellationTag;
        std::shared_ptr<PendingWork> workItem;
    };
    // Delays from outside data are cut to this many seconds (a year) before they are scheduled.
    static constexpr double maximumDelay = 365.0 * 24 * 60 * 60;

    // Runs the action on the main thread: a disabled action or one whose condition does not hold
    // only logs; otherwise its work is done before this returns, or, with a delay above 0, later
    // on the main queue under the action's id. The work holds the settings and the provider
    // (neither null) until it has run or been cancelled.
    void perform(const std::shared_ptr<CompositeSettings>& settings,
        const std::shared_ptr<ContentProvider>& contentProvider) const;
    // Runs the work `delay` seconds from now on the main queue, replacing a run of this action
    // that still waits.
    void scheduleWork(std::function<void()> work, double delay) const;
    // Cancels every waiting run scheduled with the tag; an empty tag cancels nothing.
    static void cancelPendingActions(std::string_view tag);
    // The runs that wait, by action id, for the whole process (main thread).
    static const std::map<foundation::UUID, PendingAction>& pendingActions();

    // The shared default action, made once; sparse writing compares with a default action.
    static const Action& defaultValue();

    // All fields, `value` by identity or else by value.
    bool operator==(const Action& other) const;
    std::size_t hashValue() const;

    // Lenient per key (a value without a usable type falls back to a default record); written
    // sparsely: "id" always, every other field when it differs from the default action.
    static const foundation::coding::RecordCoding<Action>& coding();
};

std::string_view displayName(Action::ActionType type);

// Performs each action in list order.
void performActions(const std::vector<Action>& actions, const std::shared_ptr<CompositeSettings>& settings,
    const std::shared_ptr<ContentProvider>& contentProvider);

// Whether a message for (identifier type, identifier) reaches a view with these view tags and
// this state key: by tag when the tags hold the identifier, by key when the key equals it.
bool addressesView(Action::IdentifierType type, std::string_view identifier, const std::vector<std::string>& viewTags,
    std::string_view statePropertyKey);

} // namespace vitrane::ui
