#pragma once

#include "foundation/coding/RawValues.h"

namespace vitrane::core {

// What a view that waits for the back end shows: its waiting, finished or failed content.
enum class LoadableViewState { loading, ready, error };
constexpr auto rawValues(LoadableViewState)
{
    using S = LoadableViewState;
    return foundation::rawValueTable<S>({{S::loading, "loading"}, {S::ready, "ready"}, {S::error, "error"}});
}

} // namespace vitrane::core
