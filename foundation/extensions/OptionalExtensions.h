#pragma once

#include <optional>

namespace foundation {

// Calls `present` with the value when there is one, otherwise `absent`; exactly one is called.
template <typename T, typename Present, typename Absent>
void whenPresent(const std::optional<T>& value, Present present, Absent absent)
{
    if (value)
        present(*value);
    else
        absent();
}

} // namespace foundation
