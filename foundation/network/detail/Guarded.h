#pragma once

#include <mutex>
#include <utility>

namespace foundation::network::detail {

// A copy of a field read under its mutex.
template <typename T> T copyUnder(std::mutex& mutex, const T& field)
{
    std::lock_guard lock(mutex);
    return field;
}

// A field replaced under its mutex.
template <typename T, typename V> void assignUnder(std::mutex& mutex, T& field, V&& value)
{
    std::lock_guard lock(mutex);
    field = std::forward<V>(value);
}

} // namespace foundation::network::detail
