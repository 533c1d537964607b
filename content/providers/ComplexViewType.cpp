#include "content/providers/ComplexViewType.h"

#include "viewengine/node/ViewData.h"

namespace vitrane::core {

std::optional<ComplexViewType> complexViewType(std::string_view raw)
{
    return foundation::fromRawValue<ComplexViewType>(raw);
}

std::string_view rawValue(ComplexViewType type)
{
    return foundation::rawValue(type);
}

std::array<ComplexViewType, 18> allComplexViewTypes()
{
    return foundation::allCases<ComplexViewType>();
}

std::optional<ComplexViewType> complexViewType(const ui::ViewData& viewData)
{
    if (viewData.viewType() != ui::ViewType::custom)
        return std::nullopt;
    return complexViewType(viewData.content());
}

} // namespace vitrane::core
