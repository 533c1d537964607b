#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

namespace vitrane::core {

// The screen orientations a package allows: one bit each, a value the union of its bits. Any raw
// value is kept as it is, bits outside the four included, so that a value read is written back
// unchanged.
struct AllowedOrientation {
    std::uint64_t rawValue = 0;

    static const AllowedOrientation portrait;
    static const AllowedOrientation portraitUpsideDown;
    static const AllowedOrientation landscapeLeft;
    static const AllowedOrientation landscapeRight;
    static const AllowedOrientation anyLandscape; // 24
    static const AllowedOrientation anyPortrait; // 6
    static const AllowedOrientation all; // 30

    constexpr AllowedOrientation() = default;
    constexpr explicit AllowedOrientation(std::uint64_t raw)
        : rawValue(raw)
    {
    }
    // The union of the members.
    constexpr AllowedOrientation(std::initializer_list<AllowedOrientation> members)
    {
        for (const auto member : members)
            rawValue |= member.rawValue;
    }

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(AllowedOrientation member) const { return (rawValue & member.rawValue) == member.rawValue; }
    constexpr bool isSubset(AllowedOrientation of) const { return (rawValue & ~of.rawValue) == 0; }
    constexpr bool isSuperset(AllowedOrientation of) const { return of.isSubset(*this); }
    constexpr bool isDisjoint(AllowedOrientation with) const { return (rawValue & with.rawValue) == 0; }

    constexpr AllowedOrientation united(AllowedOrientation other) const
    {
        return AllowedOrientation(rawValue | other.rawValue);
    }
    constexpr AllowedOrientation intersected(AllowedOrientation other) const
    {
        return AllowedOrientation(rawValue & other.rawValue);
    }
    constexpr AllowedOrientation symmetricDifference(AllowedOrientation other) const
    {
        return AllowedOrientation(rawValue ^ other.rawValue);
    }
    constexpr AllowedOrientation subtracting(AllowedOrientation other) const
    {
        return AllowedOrientation(rawValue & ~other.rawValue);
    }
    constexpr void formUnion(AllowedOrientation other) { rawValue |= other.rawValue; }
    constexpr void formIntersection(AllowedOrientation other) { rawValue &= other.rawValue; }
    constexpr void formSymmetricDifference(AllowedOrientation other) { rawValue ^= other.rawValue; }
    constexpr void subtract(AllowedOrientation other) { rawValue &= ~other.rawValue; }

    // Whether the member was new, and the member as it is in the set afterwards.
    constexpr std::pair<bool, AllowedOrientation> insert(AllowedOrientation member)
    {
        if (contains(member))
            return {false, intersected(member)};
        formUnion(member);
        return {true, member};
    }
    // The part of the member that was in the set, none when nothing was.
    constexpr std::optional<AllowedOrientation> remove(AllowedOrientation member)
    {
        const auto removed = intersected(member);
        subtract(member);
        return removed.isEmpty() ? std::nullopt : std::optional(removed);
    }
    // Adds the member; gives the part of it that was already in the set, none when nothing was.
    constexpr std::optional<AllowedOrientation> update(AllowedOrientation member)
    {
        const auto present = intersected(member);
        formUnion(member);
        return present.isEmpty() ? std::nullopt : std::optional(present);
    }

    constexpr bool operator==(const AllowedOrientation&) const = default;
};

inline constexpr AllowedOrientation AllowedOrientation::portrait(std::uint64_t{2});
inline constexpr AllowedOrientation AllowedOrientation::portraitUpsideDown(std::uint64_t{4});
inline constexpr AllowedOrientation AllowedOrientation::landscapeLeft(std::uint64_t{8});
inline constexpr AllowedOrientation AllowedOrientation::landscapeRight(std::uint64_t{16});
inline constexpr AllowedOrientation AllowedOrientation::anyLandscape(std::uint64_t{24});
inline constexpr AllowedOrientation AllowedOrientation::anyPortrait(std::uint64_t{6});
inline constexpr AllowedOrientation AllowedOrientation::all(std::uint64_t{30});

// The orientations a package of the experience type allows when its settings name none; the
// type is compared exactly, letter case included.
AllowedOrientation defaultAllowedOrientation(std::string_view experienceType);

} // namespace vitrane::core
