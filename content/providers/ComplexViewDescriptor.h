#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string_view>

#include "content/providers/ComplexViewType.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

// What a complex view type offers the builder: a template node tree ready to be placed on a page
// (a custom node whose content is the kind's raw value, with the children and default settings
// the kind needs) and two names for people, which are the same text.
template <typename T>
concept ComplexViewTypeProtocol = requires
{
    {
        T::templateViewData()
        } -> std::convertible_to<std::shared_ptr<ui::ViewData>>;
    {
        T::displayName()
        } -> std::convertible_to<std::string_view>;
    {
        T::displayTitle()
        } -> std::convertible_to<std::string_view>;
};

// A descriptor type's three answers, as the lookup hands them out.
struct ComplexViewDescriptor {
    std::shared_ptr<ui::ViewData> (*templateViewData)() = nullptr;
    std::string_view displayName;
    std::string_view displayTitle;

    template <ComplexViewTypeProtocol T> static ComplexViewDescriptor of()
    {
        return {&T::templateViewData, T::displayName(), T::displayTitle()};
    }
};

// The descriptor of a kind, as its topic registered it in the standard catalogue
// (ComplexViewCatalogue.h); none for a kind the builder does not offer.
std::optional<ComplexViewDescriptor> complexViewDescriptor(ComplexViewType type);
// The same three answers by kind; a new template each time; none for a kind without descriptor.
std::shared_ptr<ui::ViewData> templateViewData(ComplexViewType type);
std::optional<std::string_view> displayName(ComplexViewType type);
std::optional<std::string_view> displayTitle(ComplexViewType type);

// A custom node whose content is the kind's raw value; with `settings` (JSON text) as its
// general data when given. The start of every template.
std::shared_ptr<ui::ViewData> complexTemplateNode(ComplexViewType type, std::string_view settings = {});
// The same for a kind known by its raw value alone.
std::shared_ptr<ui::ViewData> complexTemplateNode(std::string_view rawValue, std::string_view settings);

} // namespace vitrane::core
