#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

// Work that recurses per level of its input (coding a deep view tree) needs more stack than a
// pool thread or a secondary thread of the C library has. On the main thread the work runs in
// place (its stack is the process's, 8 MiB by default); on any other thread it runs on a thread
// made for the one call with a stack of largeStackSize bytes while the caller waits. Calls are
// neither pooled nor queued.
inline constexpr std::size_t largeStackSize = 0x800000;

// Runs the work as above and returns when it is done. When no thread can be made the work runs on
// the caller's thread rather than not at all. An exception of the work reaches the caller.
void runOnLargeStack(const std::function<void()>& work);

// The same, handing back what the work returns.
template <typename F> auto runOnLargeStackReturning(F&& work) -> std::invoke_result_t<F&>
{
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        runOnLargeStack(work);
    } else {
        std::optional<R> result;
        runOnLargeStack([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

} // namespace platform
