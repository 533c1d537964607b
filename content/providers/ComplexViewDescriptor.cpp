#include "content/providers/ComplexViewDescriptor.h"

#include <cstdint>
#include <vector>

#include "content/providers/ComplexViewCatalogue.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

std::optional<ComplexViewDescriptor> complexViewDescriptor(ComplexViewType type)
{
    const auto* kind = ComplexViewCatalogue::standard().find(type);
    return kind ? kind->descriptor : std::nullopt;
}

std::shared_ptr<ui::ViewData> templateViewData(ComplexViewType type)
{
    const auto descriptor = complexViewDescriptor(type);
    return descriptor ? descriptor->templateViewData() : nullptr;
}

std::optional<std::string_view> displayName(ComplexViewType type)
{
    const auto descriptor = complexViewDescriptor(type);
    return descriptor ? std::optional(descriptor->displayName) : std::nullopt;
}

std::optional<std::string_view> displayTitle(ComplexViewType type)
{
    const auto descriptor = complexViewDescriptor(type);
    return descriptor ? std::optional(descriptor->displayTitle) : std::nullopt;
}

std::shared_ptr<ui::ViewData> complexTemplateNode(ComplexViewType type, std::string_view settings)
{
    return complexTemplateNode(rawValue(type), settings);
}

std::shared_ptr<ui::ViewData> complexTemplateNode(std::string_view rawValue, std::string_view settings)
{
    auto node = std::make_shared<ui::ViewData>(ui::ViewType::custom);
    node->setContent(std::string(rawValue));
    if (!settings.empty())
        node->setGeneralData(std::vector<std::uint8_t>(settings.begin(), settings.end()));
    return node;
}

} // namespace vitrane::core
