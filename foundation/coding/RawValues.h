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

// The case with the given raw value, if any.
template <RawRepresentable E> constexpr std::optional<E> fromRawValue(typename decltype(rawValues(E{}))::RawValue raw)
{
    return rawValues(E{}).value(raw);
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
