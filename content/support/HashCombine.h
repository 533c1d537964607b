#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace vitrane::core {

// Mixes one more value into a hash (the usual golden-ratio mix); an optional adds its presence.
template <typename T> void hashCombine(std::size_t& seed, const T& value)
{
    seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T> void hashCombine(std::size_t& seed, const std::optional<T>& value)
{
    hashCombine(seed, value.has_value());
    if (value)
        hashCombine(seed, *value);
}

// The values mixed into a seed of 0 in order: the hash of a record by the fields it names.
template <typename... T> std::size_t hashOf(const T&... values)
{
    std::size_t seed = 0;
    (hashCombine(seed, values), ...);
    return seed;
}

} // namespace vitrane::core
