#pragma once

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

// A complex view (or its manager) that shows a node with a custom payload: it gives its node, the
// payload (a record with variations of itself, e.g. ResetCountdownData) and the content provider
// that decides the variations' conditions.
template <typename A>
concept VariableCustomDataAccessor = requires(const A& accessor)
{
    {
        accessor.viewData()
        } -> std::convertible_to<const ui::ViewData&>;
    accessor.customData();
    {
        accessor.contentProvider()
        } -> std::convertible_to<const ui::ContentProvider&>;
};

// A value of the payload after its variations: `read` (a member, a getter or any function of the
// payload) is applied to the first holding variation whose value differs from the payload type's
// default instance, else to the payload itself. The payload and the provider are read once.
template <VariableCustomDataAccessor A, typename Read> auto resolvedValue(const A& accessor, Read&& read)
{
    const auto customData = accessor.customData();
    const ui::ContentProvider& contentProvider = accessor.contentProvider();
    return ui::resolvedValue(customData, std::forward<Read>(read), contentProvider);
}

// A property of the node after the node's variations, compared against the blank node.
template <VariableCustomDataAccessor A, typename Read> auto resolvedViewDataValue(const A& accessor, Read&& read)
{
    const ui::ViewData& node = accessor.viewData();
    const ui::ContentProvider& contentProvider = accessor.contentProvider();
    return ui::resolvedValue(node, std::forward<Read>(read), contentProvider);
}

} // namespace vitrane::core
