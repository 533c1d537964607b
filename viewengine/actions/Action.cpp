#include "viewengine/actions/Action.h"

#include <algorithm>
#include <tuple>

#include "foundation/coding/Coding.h"
#include "viewengine/properties/DisplayNames.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::string_view displayName(Action::ActionType type)
{
    static constexpr std::string_view names[] = {"Set Property", "Scroll To View", "Change State", "Reset Selection",
        "Clear Selection", "Environment Value Action", "View Presentation", "Change Locale Action",
        "Cancel Pending Action", "Window Action"};
    return displayNameIn(names, type);
}

bool addressesView(Action::IdentifierType type, std::string_view identifier, const std::vector<std::string>& viewTags,
    std::string_view statePropertyKey)
{
    if (type == Action::IdentifierType::viewTag)
        return std::find(viewTags.begin(), viewTags.end(), identifier) != viewTags.end();
    return statePropertyKey == identifier;
}

const Action& Action::defaultValue()
{
    static const Action action;
    return action;
}

namespace {

// Every field but `value`, in declaration order.
auto fields(const Action& a)
{
    return std::tie(a.id, a.action, a.identifierType, a.key, a.viewTag, a.scrollToViewInfo, a.changeStateActionInfo,
        a.changeLocaleActionInfo, a.contentActionInfo, a.viewPresentationInfo, a.windowActionInfo, a.delay, a.enabled,
        a.propertyEntryIdentifier, a.scrollOffsetX, a.scrollOffsetY, a.note, a.condition, a.conditionName,
        a.cancellationTag);
}

const StateProperty& stateOf(const Action& action)
{
    static const StateProperty none;
    return action.value ? *action.value : none;
}

} // namespace

bool Action::operator==(const Action& other) const
{
    return sameState(value, other.value) && fields(*this) == fields(other);
}

std::size_t Action::hashValue() const
{
    return hashOf(id, action, identifierType, key, viewTag, value, scrollToViewInfo, changeStateActionInfo,
        changeLocaleActionInfo, contentActionInfo, viewPresentationInfo, windowActionInfo, delay, enabled,
        propertyEntryIdentifier, scrollOffsetX, scrollOffsetY, note, condition, conditionName, cancellationTag);
}

const foundation::coding::RecordCoding<Action>& Action::coding()
{
    using namespace foundation::coding;
    using A = Action;
    // The record is compared by value, so an action holding a default record writes no "value".
    const auto value = accessor<A>(stateOf,
        [](A& action, StateProperty&& state) { action.value = std::make_shared<StateProperty>(std::move(state)); });
    static const RecordCoding<A> table(lenient("id", &A::id), sparse("action", &A::action),
        sparse("identifierType", &A::identifierType), sparse("key", &A::key), sparse("viewTag", &A::viewTag),
        sparse("value", value), sparse("scrollToViewInfo", &A::scrollToViewInfo),
        sparse("changeStateActionInfo", &A::changeStateActionInfo),
        sparse("changeLocaleActionInfo", &A::changeLocaleActionInfo),
        sparse("contentActionInfo", &A::contentActionInfo), sparse("viewPresentationInfo", &A::viewPresentationInfo),
        sparse("delay", &A::delay), sparse("enabled", &A::enabled),
        sparse("propertyEntryIdentifier", &A::propertyEntryIdentifier), sparse("scrollOffsetX", &A::scrollOffsetX),
        sparse("scrollOffsetY", &A::scrollOffsetY), sparse("note", &A::note), sparse("condition", &A::condition),
        sparse("conditionName", &A::conditionName), sparse("cancellationTag", &A::cancellationTag),
        sparse("windowActionInfo", &A::windowActionInfo));
    return table;
}

} // namespace vitrane::ui
