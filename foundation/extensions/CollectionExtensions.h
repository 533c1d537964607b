#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>

namespace foundation {

// Removes the first element equal to the given one; later equal elements stay.
template <typename T, typename U> void remove(std::vector<T>& values, const U& element)
{
    const auto found = std::find(values.begin(), values.end(), element);
    if (found != values.end())
        values.erase(found);
}

// The first element for which the predicate holds.
template <typename Range, typename Predicate>
auto firstMatch(const Range& values, Predicate predicate) -> std::optional<std::ranges::range_value_t<Range>>
{
    for (const auto& element : values) {
        if (predicate(element))
            return element;
    }
    return std::nullopt;
}

template <typename T> struct Enumerated {
    std::size_t offset = 0;
    T element;
};

// The first element for which the predicate holds, with its position.
template <typename Range, typename Predicate>
auto firstEnumerated(const Range& values, Predicate predicate)
    -> std::optional<Enumerated<std::ranges::range_value_t<Range>>>
{
    std::size_t offset = 0;
    for (const auto& element : values) {
        if (predicate(element))
            return Enumerated<std::ranges::range_value_t<Range>>{offset, element};
        ++offset;
    }
    return std::nullopt;
}

// Groups the elements by key; keys keep the order in which they were first met, and each
// group keeps the order of the sequence.
template <typename Range, typename KeyOf> auto grouped(const Range& values, KeyOf keyOf)
{
    using Element = std::ranges::range_value_t<Range>;
    using Key = std::remove_cvref_t<std::invoke_result_t<KeyOf&, const Element&>>;
    tsl::ordered_map<Key, std::vector<Element>> groups;
    for (const auto& element : values)
        groups[keyOf(element)].push_back(element);
    return groups;
}

// As grouped(), filing an element whose key is absent under the default key.
template <typename Range, typename KeyOf, typename Key>
auto grouped(const Range& values, KeyOf keyOf, const Key& defaultKey)
{
    using Element = std::ranges::range_value_t<Range>;
    tsl::ordered_map<Key, std::vector<Element>> groups;
    for (const auto& element : values) {
        const std::optional<Key> key = keyOf(element);
        groups[key ? *key : defaultKey].push_back(element);
    }
    return groups;
}

// Splits at the first separator, keeping empty parts: the part before it and the rest after it.
// Without a separator the whole collection is the first part and the second is empty.
template <typename T, typename U>
std::pair<std::vector<T>, std::vector<T>> splitOnce(const std::vector<T>& values, const U& separator)
{
    const auto found = std::find(values.begin(), values.end(), separator);
    if (found == values.end())
        return {values, {}};
    return {std::vector<T>(values.begin(), found), std::vector<T>(std::next(found), values.end())};
}

// The first element and a view of the rest; absent for an empty range.
template <std::ranges::forward_range Range> auto headAndTail(Range&& values)
{
    using Element = std::ranges::range_value_t<Range>;
    using Rest = std::ranges::subrange<std::ranges::iterator_t<Range>>;
    std::optional<std::pair<Element, Rest>> result;
    auto first = std::ranges::begin(values);
    if (first != std::ranges::end(values))
        result.emplace(*first, Rest(std::next(first), std::ranges::end(values)));
    return result;
}

// Consecutive runs of `size` elements in order, the last holding the remainder (never padded);
// nothing for an empty list or a size below 1.
template <typename T> std::vector<std::vector<T>> chunked(const std::vector<T>& values, std::ptrdiff_t size)
{
    std::vector<std::vector<T>> chunks;
    if (size < 1)
        return chunks;
    const auto step = static_cast<std::size_t>(size);
    for (std::size_t start = 0; start < values.size(); start += step) {
        const auto end = std::min(values.size(), start + step);
        chunks.emplace_back(
            values.begin() + static_cast<std::ptrdiff_t>(start), values.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return chunks;
}

} // namespace foundation
