#pragma once

#include <algorithm>
#include <compare>
#include <functional>
#include <vector>

namespace foundation {

// One key of a multi-key sort: a three-way comparator and a direction.
template <typename T> struct TolvarSortDescriptor {
    std::function<std::weak_ordering(const T&, const T&)> comparator;
    bool ascending = true;
};

// Whether a comes before b: the first descriptor that tells them apart decides, in its direction;
// equivalent elements (or no descriptors) give false.
template <typename T>
bool isOrderedBefore(const T& a, const T& b, const std::vector<TolvarSortDescriptor<T>>& descriptors)
{
    for (const auto& descriptor : descriptors) {
        const auto order = descriptor.comparator(a, b);
        if (order < 0)
            return descriptor.ascending;
        if (order > 0)
            return !descriptor.ascending;
    }
    return false;
}

// Sorts in place; the order of equivalent elements is not kept.
template <typename T> void sort(std::vector<T>& values, const std::vector<TolvarSortDescriptor<T>>& descriptors)
{
    std::sort(values.begin(), values.end(), [&](const T& a, const T& b) { return isOrderedBefore(a, b, descriptors); });
}

template <typename T>
std::vector<T> sorted(std::vector<T> values, const std::vector<TolvarSortDescriptor<T>>& descriptors)
{
    sort(values, descriptors);
    return values;
}

} // namespace foundation
