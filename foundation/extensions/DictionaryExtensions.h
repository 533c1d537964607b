#pragma once

#include <any>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace foundation {

// Operations on maps (std::map, std::unordered_map, tsl::ordered_map, ...).

// Writes every pair of `other` into `map`; for a key in both, other's value wins.
template <typename Map, typename Other> void update(Map& map, const Other& other)
{
    for (const auto& [key, value] : other)
        map.insert_or_assign(key, value);
}

// A copy of `map` updated with `other` (other's values win); `map` is unchanged.
template <typename Map, typename Other> Map updating(const Map& map, const Other& other)
{
    Map result = map;
    update(result, other);
    return result;
}

// New keys and values from a transform of each pair. All pairs are made first, then inserted
// in order, so a later pair replaces an earlier one with the same key. An exception thrown by
// the transform passes through and no map is made.
template <typename ResultMap, typename Map, typename Transform>
ResultMap mapKeysAndValues(const Map& map, Transform transform)
{
    std::vector<typename ResultMap::value_type> pairs;
    pairs.reserve(map.size());
    for (const auto& [key, value] : map)
        pairs.emplace_back(transform(key, value));
    ResultMap result;
    for (auto& [key, value] : pairs)
        result.insert_or_assign(std::move(key), std::move(value));
    return result;
}

// The pairs for which the predicate holds.
template <typename Map, typename Predicate> Map filtered(const Map& map, Predicate predicate)
{
    Map result;
    for (const auto& [key, value] : map) {
        if (predicate(key, value))
            result.insert_or_assign(key, value);
    }
    return result;
}

// The keys whose value equals the given value, in the map's iteration order.
template <typename Map, typename Value> std::vector<typename Map::key_type> keys(const Map& map, const Value& forValue)
{
    std::vector<typename Map::key_type> result;
    for (const auto& [key, value] : map) {
        if (value == forValue)
            result.push_back(key);
    }
    return result;
}

// A map built from pairs in sequence order; a later pair replaces an earlier one with the same key.
template <typename Map, typename Pairs> Map dictionaryFromPairs(const Pairs& pairs)
{
    Map result;
    for (const auto& [key, value] : pairs)
        result.insert_or_assign(key, value);
    return result;
}

// Follows a dotted key path ("a.b.c") through nested maps whose values are std::any: a value that
// holds the same kind of map is entered; any other value ends the walk and is the result, even when
// components remain. Absent when a key is missing. (For JSON values see JSON::value.)
template <typename Map>
requires std::is_same_v<typename Map::mapped_type, std::any>
const std::any* value(const Map& map, std::string_view keyPath)
{
    const Map* current = &map;
    std::string_view rest = keyPath;
    while (true) {
        const auto dot = rest.find('.');
        const auto found = current->find(typename Map::key_type(rest.substr(0, dot)));
        if (found == current->end())
            return nullptr;
        if (dot == std::string_view::npos)
            return &found->second;
        rest.remove_prefix(dot + 1);
        current = std::any_cast<Map>(&found->second);
        if (!current)
            return &found->second;
    }
}

} // namespace foundation
