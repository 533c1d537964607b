#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace foundation {

// The raw values of an enumeration, declared once next to the enumeration and
// used for its JSON form and wherever the raw value is needed:
//
//     enum class ColorSelection { system, rgb };
//     constexpr auto rawValues(ColorSelection)
//     {
//         return foundation::rawValueTable<ColorSelection>({
//             {ColorSelection::system, "System Color"},
//             {ColorSelection::rgb, "RGB"},
//         });
//     }
//
// (For an enumeration nested in a class, declare it as a friend inside the class.)
// Raw values are matched by exact, case-sensitive equality.
template <typename E, typename Raw, std::size_t N> struct RawValueTable {
    using Enum = E;
    using RawValue = Raw;

    std::array<std::pair<E, Raw>, N> entries;

    constexpr std::optional<E> value(Raw raw) const
    {
        for (const auto& entry : entries) {
            if (entry.second == raw)
                return entry.first;
        }
        return std::nullopt;
    }

    constexpr const Raw* raw(E value) const
    {
        for (const auto& entry : entries) {
            if (entry.first == value)
                return &entry.second;
        }
        return nullptr;
    }

    static constexpr std::size_t size() { return N; }
};

// Text raw values.
template <typename E, std::size_t N>
constexpr RawValueTable<E, std::string_view, N> rawValueTable(const std::pair<E, std::string_view> (&entries)[N])
{
    RawValueTable<E, std::string_view, N> table{};
    for (std::size_t i = 0; i < N; ++i)
        table.entries[i] = entries[i];
    return table;
}

// Integer raw values (coded as JSON integers).
template <typename E, std::size_t N>
constexpr RawValueTable<E, std::int64_t, N> integerRawValueTable(const std::pair<E, std::int64_t> (&entries)[N])
{
    RawValueTable<E, std::int64_t, N> table{};
    for (std::size_t i = 0; i < N; ++i)
        table.entries[i] = entries[i];
    return table;
}

// An enumeration with a rawValues() table found by argument-dependent lookup.
template <typename E>
concept RawRepresentable = std::is_enum_v<E> && requires(E value)
{
    rawValues(value).entries;
};

// An enumeration coded as a one-of object ({"caseName": {}}); its oneOfKeys() table names the keys.
template <typename E>
concept OneOfRepresentable = std::is_enum_v<E> && requires(E value)
{
    oneOfKeys(value).entries;
};

// The raw value of a case; a case missing from the table gives an empty raw value.
template <RawRepresentable E> constexpr auto rawValue(E value)
{
    constexpr auto table = rawValues(E{});
    const auto* raw = table.raw(value);
    return raw ? *raw : typename decltype(table)::RawValue{};
}

namespace detail {
// A text raw value's place in an open-addressed index: its length and three of its bytes, enough to
// tell apart the raw values of a table (equal places are then told apart by comparing the texts).
constexpr std::uint32_t rawTextHash(std::string_view text)
{
    auto hash = static_cast<std::uint32_t>(text.size()) * 0x9E3779B1u;
    if (!text.empty()) {
        hash ^= static_cast<std::uint32_t>(static_cast<unsigned char>(text.front())) * 0x85EBCA77u;
        hash ^= static_cast<std::uint32_t>(static_cast<unsigned char>(text[text.size() / 2])) * 0xC2B2AE3Du;
        hash ^= static_cast<std::uint32_t>(static_cast<unsigned char>(text.back())) * 0x27D4EB2Fu;
    }
    return hash ^ (hash >> 15);
}

template <std::size_t N> constexpr std::size_t rawTextIndexSize()
{
    std::size_t size = 8;
    while (size < 2 * N)
        size *= 2;
    return size;
}

// Each slot holds an entry's position + 1 (0 is empty); of entries with equal raw values only
// the first is indexed, as a search of the table from its start finds it.
template <std::size_t N> struct RawTextIndex {
    std::array<std::uint16_t, rawTextIndexSize<N>()> slots{};
};

template <typename Table> constexpr auto makeRawTextIndex(const Table& table)
{
    RawTextIndex<Table::size()> index;
    constexpr std::size_t mask = rawTextIndexSize<Table::size()>() - 1;
    for (std::size_t entry = 0; entry < Table::size(); ++entry) {
        const auto raw = table.entries[entry].second;
        auto slot = rawTextHash(raw) & mask;
        bool taken = false;
        while (index.slots[slot] != 0 && !taken) {
            taken = table.entries[index.slots[slot] - 1].second == raw;
            slot = (slot + 1) & mask;
        }
        if (!taken)
            index.slots[slot] = static_cast<std::uint16_t>(entry + 1);
    }
    return index;
}

template <typename E> inline constexpr auto rawValueTableOf = rawValues(E{});
template <typename E> inline constexpr auto rawTextIndexOf = makeRawTextIndex(rawValueTableOf<E>);
} // namespace detail

// The case with the given raw value, if any. Text raw values are found through an index made
// when the program is compiled: enumerations with many cases are read from JSON on hot paths.
template <RawRepresentable E> constexpr std::optional<E> fromRawValue(typename decltype(rawValues(E{}))::RawValue raw)
{
    using Table = decltype(rawValues(E{}));
    if constexpr (std::is_same_v<typename Table::RawValue, std::string_view> && (Table::size() > 4)) {
        constexpr auto& table = detail::rawValueTableOf<E>;
        constexpr auto& index = detail::rawTextIndexOf<E>;
        constexpr std::size_t mask = detail::rawTextIndexSize<Table::size()>() - 1;
        for (auto slot = detail::rawTextHash(raw) & mask;; slot = (slot + 1) & mask) {
            const auto entry = index.slots[slot];
            if (entry == 0)
                return std::nullopt;
            if (table.entries[entry - 1].second == raw)
                return table.entries[entry - 1].first;
        }
    } else {
        return rawValues(E{}).value(raw);
    }
}

// Every case, in the order of the table.
template <RawRepresentable E> constexpr auto allCases()
{
    constexpr auto table = rawValues(E{});
    std::array<E, table.size()> cases{};
    for (std::size_t i = 0; i < table.size(); ++i)
        cases[i] = table.entries[i].first;
    return cases;
}

} // namespace foundation
