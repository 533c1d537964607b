#include "viewengine/properties/AlignmentNames.h"

#include "viewengine/properties/NamedValues.h"

namespace vitrane::ui {

using platform::ui::Alignment;
using platform::ui::HorizontalAlignment;
using platform::ui::VerticalAlignment;

Alignment alignmentFromName(std::string_view name)
{
    static constexpr std::pair<std::string_view, Alignment> names[] = {{"top", Alignment::top()},
        {"bottom", Alignment::bottom()}, {"leading", Alignment::leading()}, {"trailing", Alignment::trailing()},
        {"topLeading", Alignment::topLeading()}, {"bottomLeading", Alignment::bottomLeading()},
        {"topTrailing", Alignment::topTrailing()}, {"bottomTrailing", Alignment::bottomTrailing()}};
    return valueNamed(names, name).value_or(Alignment::center());
}

HorizontalAlignment horizontalAlignmentFromName(std::string_view name)
{
    static constexpr std::pair<std::string_view, HorizontalAlignment> names[]
        = {{"leading", HorizontalAlignment::leading}, {"trailing", HorizontalAlignment::trailing}};
    return valueNamed(names, name).value_or(HorizontalAlignment::center);
}

VerticalAlignment verticalAlignmentFromName(std::string_view name)
{
    static constexpr std::pair<std::string_view, VerticalAlignment> names[] = {{"top", VerticalAlignment::top},
        {"bottom", VerticalAlignment::bottom}, {"firstTextBaseline", VerticalAlignment::firstTextBaseline},
        {"lastTextBaseline", VerticalAlignment::lastTextBaseline}};
    return valueNamed(names, name).value_or(VerticalAlignment::center);
}

} // namespace vitrane::ui
