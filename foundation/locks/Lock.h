#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace foundation {

namespace detail {
// Runs f through a type-erased runner and hands back its result.
template <typename F, typename Runner> auto readThrough(F&& f, Runner&& runner) -> std::invoke_result_t<F&>
{
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        runner([&] { f(); });
    } else {
        std::optional<R> result;
        runner([&] { result.emplace(f()); });
        return std::move(*result);
    }
}
} // namespace detail

// Runs a reading block under exclusion and returns its result.
class Lock {
public:
    virtual ~Lock() = default;

    template <typename F> auto read(F&& f) const -> std::invoke_result_t<F&>
    {
        return detail::readThrough(
            std::forward<F>(f), [this](const std::function<void()>& block) { performRead(block); });
    }

protected:
    virtual void performRead(const std::function<void()>& block) const = 0;
};

// Writes finish before write() returns.
class SynchronousWriteLock : public Lock {
public:
    virtual void write(const std::function<void()>& block) const = 0;
};

// Writes are queued; write() may return before the block ran. A later read
// sees the write.
class AsynchronousWriteLock : public Lock {
public:
    virtual void write(std::function<void()> block) const = 0;
};

} // namespace foundation
