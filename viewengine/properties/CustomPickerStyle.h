#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "viewengine/properties/PaddingInfo.h"

namespace vitrane::ui {

// Which picker style a picker node uses. Cases named after a keyword carry a trailing underscore.
enum class PickerViewStyle { default_, segmented, inline_, custom };

constexpr auto rawValues(PickerViewStyle)
{
    using S = PickerViewStyle;
    return foundation::rawValueTable<S>(
        {{S::default_, "default"}, {S::segmented, "segmented"}, {S::inline_, "inline"}, {S::custom, "custom"}});
}

std::string_view displayName(PickerViewStyle style);

// Whether a picker's options are fixed children or built from bound content.
enum class PickerViewType { dynamic, static_ };

constexpr auto rawValues(PickerViewType)
{
    return foundation::rawValueTable<PickerViewType>(
        {{PickerViewType::dynamic, "dynamic"}, {PickerViewType::static_, "static"}});
}

std::string_view displayName(PickerViewType type);

// How the custom picker style lays out and selects its options. No field has a range limit.
struct CustomPickerStyle {
    enum class Layout { horizontal, vertical, grid, horizontallyCenteredGrid };
    friend constexpr auto rawValues(Layout)
    {
        return foundation::rawValueTable<Layout>({{Layout::horizontal, "horizontal"}, {Layout::vertical, "vertical"},
            {Layout::grid, "grid"}, {Layout::horizontallyCenteredGrid, "horizontallyCenteredGrid"}});
    }

    Layout layout = Layout::horizontal;
    double spacing = 8;
    CodableEdgeInsets contentInset;
    bool animateSelection = true;
    bool isLazy = false;
    double rowSpacing = 8;
    std::int64_t columns = 2;
    bool autoAdjustNumberOfColumns = false;
    bool supportsMultiSelection = false;
    std::int64_t maximumSelection = 2;

    static CustomPickerStyle horizontal(double spacing, CodableEdgeInsets contentInset);
    static CustomPickerStyle vertical(double spacing, CodableEdgeInsets contentInset);
    static CustomPickerStyle grid(
        std::int64_t columns, double spacing, double rowSpacing, CodableEdgeInsets contentInset);
    static CustomPickerStyle horizontallyCenteredGrid(
        std::int64_t columns, double spacing, double rowSpacing, CodableEdgeInsets contentInset);

    bool operator==(const CustomPickerStyle&) const = default;
    std::size_t hashValue() const;

    // Lenient per key (an inset lacking a key gives all four 0), written in full.
    static const foundation::coding::RecordCoding<CustomPickerStyle>& coding();
};

std::string_view displayName(CustomPickerStyle::Layout layout);

} // namespace vitrane::ui
