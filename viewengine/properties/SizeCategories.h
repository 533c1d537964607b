#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::ui {
enum class ContentSizeCategory : std::uint8_t;
}

namespace vitrane::ui {

// The user's text size as the environment hands it down; twelve sizes, extraSmall (row 0) up to
// accessibilityExtraExtraExtraLarge (row 11).
using ContentSizeCategory = platform::ui::ContentSizeCategory;

// The same twelve sizes in the scale that dynamic-type limits and thresholds are given in, row by
// row as the content size categories; ordered as declared.
enum class DynamicTypeSize : std::uint8_t {
    xSmall,
    small,
    medium,
    large,
    xLarge,
    xxLarge,
    xxxLarge,
    accessibility1,
    accessibility2,
    accessibility3,
    accessibility4,
    accessibility5,
};

inline constexpr std::array<DynamicTypeSize, 12> allDynamicTypeSizes{DynamicTypeSize::xSmall, DynamicTypeSize::small,
    DynamicTypeSize::medium, DynamicTypeSize::large, DynamicTypeSize::xLarge, DynamicTypeSize::xxLarge,
    DynamicTypeSize::xxxLarge, DynamicTypeSize::accessibility1, DynamicTypeSize::accessibility2,
    DynamicTypeSize::accessibility3, DynamicTypeSize::accessibility4, DynamicTypeSize::accessibility5};

// Every category, smallest first.
const std::array<ContentSizeCategory, 12>& allContentSizeCategories();

// Both scales are coded as their row number (a JSON integer). A size outside the twelve rows (one a
// later platform adds) has the raw value 100, which no size reads back from.
inline constexpr std::int64_t unknownSizeRawValue = 100;
std::int64_t rawValue(ContentSizeCategory category);
std::int64_t rawValue(DynamicTypeSize size);
std::optional<ContentSizeCategory> contentSizeCategoryWithRawValue(std::int64_t raw);
std::optional<DynamicTypeSize> dynamicTypeSizeWithRawValue(std::int64_t raw);

// Builder labels; "unknown" outside the twelve rows.
std::string_view displayName(ContentSizeCategory category);
std::string_view displayName(DynamicTypeSize size);

// Orders categories by row, a category outside the twelve counting as large: such a category is
// equivalent to large, not larger than every other.
std::weak_ordering compareSizeCategories(ContentSizeCategory left, ContentSizeCategory right);

// The category of the same row; large for a size outside the twelve.
ContentSizeCategory contentSizeCategory(DynamicTypeSize size);
// The first dynamic type size whose category is the given one; none for a category outside the twelve.
std::optional<DynamicTypeSize> dynamicTypeSize(ContentSizeCategory category);

} // namespace vitrane::ui
