#include "viewengine/properties/CustomPickerStyle.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/DisplayNames.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::string_view displayName(PickerViewStyle style)
{
    static constexpr std::string_view names[] = {"Default", "Segmented", "Inline", "Custom"};
    return displayNameIn(names, style);
}

std::string_view displayName(PickerViewType type)
{
    static constexpr std::string_view names[] = {"Dynamic", "Static"};
    return displayNameIn(names, type);
}

std::string_view displayName(CustomPickerStyle::Layout layout)
{
    static constexpr std::string_view names[] = {"Horizontal", "Vertical", "Grid", "Horizontally Centered Grid"};
    return displayNameIn(names, layout);
}

namespace {

CustomPickerStyle styleWith(CustomPickerStyle::Layout layout, std::int64_t columns, double spacing, double rowSpacing,
    CodableEdgeInsets contentInset)
{
    CustomPickerStyle style;
    style.layout = layout;
    style.columns = columns;
    style.spacing = spacing;
    style.rowSpacing = rowSpacing;
    style.contentInset = contentInset;
    return style;
}

} // namespace

CustomPickerStyle CustomPickerStyle::horizontal(double spacing, CodableEdgeInsets contentInset)
{
    return styleWith(Layout::horizontal, 2, spacing, 8, contentInset);
}

CustomPickerStyle CustomPickerStyle::vertical(double spacing, CodableEdgeInsets contentInset)
{
    return styleWith(Layout::vertical, 2, spacing, 8, contentInset);
}

CustomPickerStyle CustomPickerStyle::grid(
    std::int64_t columns, double spacing, double rowSpacing, CodableEdgeInsets contentInset)
{
    return styleWith(Layout::grid, columns, spacing, rowSpacing, contentInset);
}

CustomPickerStyle CustomPickerStyle::horizontallyCenteredGrid(
    std::int64_t columns, double spacing, double rowSpacing, CodableEdgeInsets contentInset)
{
    return styleWith(Layout::horizontallyCenteredGrid, columns, spacing, rowSpacing, contentInset);
}

std::size_t CustomPickerStyle::hashValue() const
{
    return hashOf(layout, spacing, contentInset, animateSelection, isLazy, rowSpacing, columns,
        autoAdjustNumberOfColumns, supportsMultiSelection, maximumSelection);
}

const foundation::coding::RecordCoding<CustomPickerStyle>& CustomPickerStyle::coding()
{
    using namespace foundation::coding;
    using S = CustomPickerStyle;
    static const RecordCoding<S> table(lenient("layout", &S::layout), lenient("spacing", &S::spacing),
        lenient("contentInset", &S::contentInset), lenient("animateSelection", &S::animateSelection),
        lenient("isLazy", &S::isLazy), lenient("rowSpacing", &S::rowSpacing), lenient("columns", &S::columns),
        lenient("autoAdjustNumberOfColumns", &S::autoAdjustNumberOfColumns),
        lenient("supportsMultiSelection", &S::supportsMultiSelection),
        lenient("maximumSelection", &S::maximumSelection));
    return table;
}

} // namespace vitrane::ui
