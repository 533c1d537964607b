#include "viewengine/properties/SizeCategories.h"

#include "platform/ui/runtime/EnvironmentKeys.h"

namespace vitrane::ui {

namespace {

// Row numbers are the platform's declaration order.
static_assert(static_cast<int>(ContentSizeCategory::extraSmall) == 0);
static_assert(static_cast<int>(ContentSizeCategory::large) == 3);
static_assert(static_cast<int>(ContentSizeCategory::accessibilityExtraExtraExtraLarge) == 11);

constexpr std::int64_t rowCount = 12;
constexpr std::int64_t largeRow = 3;

template <typename Size> std::optional<std::int64_t> rowOf(Size size)
{
    const auto row = static_cast<std::int64_t>(size);
    return row < rowCount ? std::optional<std::int64_t>(row) : std::nullopt;
}

template <typename Size> std::optional<Size> withRow(std::int64_t raw)
{
    return raw >= 0 && raw < rowCount ? std::optional<Size>(static_cast<Size>(raw)) : std::nullopt;
}

template <typename Size> std::string_view nameOf(Size size, const std::string_view (&names)[rowCount])
{
    const auto row = rowOf(size);
    return row ? names[*row] : "unknown";
}

} // namespace

const std::array<ContentSizeCategory, 12>& allContentSizeCategories()
{
    using C = ContentSizeCategory;
    static constexpr std::array<C, 12> categories{C::extraSmall, C::small, C::medium, C::large, C::extraLarge,
        C::extraExtraLarge, C::extraExtraExtraLarge, C::accessibilityMedium, C::accessibilityLarge,
        C::accessibilityExtraLarge, C::accessibilityExtraExtraLarge, C::accessibilityExtraExtraExtraLarge};
    return categories;
}

std::int64_t rawValue(ContentSizeCategory category)
{
    return rowOf(category).value_or(unknownSizeRawValue);
}

std::int64_t rawValue(DynamicTypeSize size)
{
    return rowOf(size).value_or(unknownSizeRawValue);
}

std::optional<ContentSizeCategory> contentSizeCategoryWithRawValue(std::int64_t raw)
{
    return withRow<ContentSizeCategory>(raw);
}

std::optional<DynamicTypeSize> dynamicTypeSizeWithRawValue(std::int64_t raw)
{
    return withRow<DynamicTypeSize>(raw);
}

std::string_view displayName(ContentSizeCategory category)
{
    static constexpr std::string_view names[rowCount] = {"Extra Small", "Small", "Medium", "Large", "Extra Large",
        "Extra Extra Large", "Extra Extra Extra Large", "Accessibility: Medium", "Accessibility: Large",
        "Accessibility: Extra Large", "Accessibility: Extra Extra Large", "Accessibility: Extra Extra Extra Large"};
    return nameOf(category, names);
}

std::string_view displayName(DynamicTypeSize size)
{
    static constexpr std::string_view names[rowCount]
        = {"Extra Small", "Small", "Medium", "Large", "Extra Large", "Extra Extra Large", "Extra Extra Extra Large",
            "Accessibility1", "Accessibility2", "Accessibility3", "Accessibility4", "Accessibility5"};
    return nameOf(size, names);
}

std::weak_ordering compareSizeCategories(ContentSizeCategory left, ContentSizeCategory right)
{
    return rowOf(left).value_or(largeRow) <=> rowOf(right).value_or(largeRow);
}

ContentSizeCategory contentSizeCategory(DynamicTypeSize size)
{
    return static_cast<ContentSizeCategory>(rowOf(size).value_or(largeRow));
}

std::optional<DynamicTypeSize> dynamicTypeSize(ContentSizeCategory category)
{
    for (const auto size : allDynamicTypeSizes) {
        if (contentSizeCategory(size) == category)
            return size;
    }
    return std::nullopt;
}

} // namespace vitrane::ui
