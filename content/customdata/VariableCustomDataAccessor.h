#pragma once

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

// A settings record with variations of itself: a default instance that a variation's value must
// differ from to count, and its list of variations.
template <typename T>
concept VariableDataType = std::same_as<T, std::remove_cvref_t<T>> && requires(const T& value)
{
    {
        T::defaultValue()
        } -> std::convertible_to<const T&>;
    {
        value.variations
        } -> std::convertible_to<const std::vector<ui::Variation<T>>&>;
};

// A complex view (or its manager) that shows a node with a custom payload: it gives its node, the
// payload as stored (a record with variations of itself, e.g. ResetCountdownData; variations not
// applied) and the content provider that decides the variations' conditions.
template <typename A>
concept VariableCustomDataAccessor = requires(const A& accessor)
{
    {
        accessor.viewData()
        } -> std::convertible_to<const ui::ViewData&>;
    requires VariableDataType<std::remove_cvref_t<decltype(accessor.customData())>>;
    {
        accessor.contentProvider()
        } -> std::convertible_to<const ui::ContentProvider&>;
};

// The payload type of an accessor and the provider type it answers.
template <VariableCustomDataAccessor A>
using VariableDataOf = std::remove_cvref_t<decltype(std::declval<const A&>().customData())>;
template <VariableCustomDataAccessor A>
using ProviderOf = std::remove_cvref_t<decltype(std::declval<const A&>().contentProvider())>;

// A value of the payload after its variations: `read` (a member, a getter or any function of the
// payload) is applied to the first holding variation whose value differs from the payload type's
// default instance, else to the payload itself. The payload and the provider are read once.
template <VariableCustomDataAccessor A, typename Read> auto resolvedValue(const A& accessor, Read&& read)
{
    const auto customData = accessor.customData();
    const ui::ContentProvider& contentProvider = accessor.contentProvider();
    return ui::resolvedValue(customData, std::forward<Read>(read), contentProvider);
}

// The same for one field of the payload: the member must belong to the accessor's payload type and
// compare by value.
template <VariableCustomDataAccessor A, std::equality_comparable V>
V resolvedValue(const A& accessor, V VariableDataOf<A>::*member)
{
    const auto customData = accessor.customData();
    const ui::ContentProvider& contentProvider = accessor.contentProvider();
    return ui::resolvedValue(customData, member, contentProvider);
}

// A property of the node after the node's variations, compared against the blank node.
template <VariableCustomDataAccessor A, typename Read> auto resolvedViewDataValue(const A& accessor, Read&& read)
{
    const ui::ViewData& node = accessor.viewData();
    const ui::ContentProvider& contentProvider = accessor.contentProvider();
    return ui::resolvedValue(node, std::forward<Read>(read), contentProvider);
}

} // namespace vitrane::core
