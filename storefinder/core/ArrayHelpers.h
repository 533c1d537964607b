#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace vendrel {

// A list with room for `capacity` elements and none in it.
template <typename T> std::vector<T> reservedArray(std::size_t capacity)
{
    std::vector<T> array;
    array.reserve(capacity);
    return array;
}

// A view of the whole list.
template <typename T> std::span<const T> wholeSlice(const std::vector<T>& array)
{
    return std::span<const T>(array);
}

// The element at `index` when it lies in [0, size), else nothing.
template <typename T> std::optional<T> safeElement(const std::vector<T>& array, std::ptrdiff_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= array.size()) {
        return std::nullopt;
    }
    return array[static_cast<std::size_t>(index)];
}

} // namespace vendrel
