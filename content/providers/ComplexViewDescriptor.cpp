#include "content/complex/ComplexViewDescriptor.h"

#include <cstdint>
#include <vector>

#include "content/complex/CollectionPickerData.h"
#include "content/complex/RuntimeURLGeneratorView.h"
#include "content/offers/OffersDisplayView.h"
#include "content/offers/OffersFilterView.h"
#include "content/offers/TradeInPickerView.h"
#include "foundation/coding/Coding.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace {

// The settings as a template writes them: every field, pretty-printed with sorted keys.
template <typename Record> std::string templateSettings(const Record& record)
{
    auto text = foundation::coding::encode(record, {.prettyPrinted = true, .sortedKeys = true});
    return text.isSuccess() ? text.value() : std::string();
}

// Each kind's own issue completes its template (children, default settings); until then a
// template is the bare complex node.
struct CollectionPickerDescriptor {
    static std::shared_ptr<ui::ViewData> templateViewData()
    {
        auto node = complexTemplateNode(
            ComplexViewType::collectionPicker, templateSettings(CollectionPickerData::defaultValue()));
        // The normal, selected and disabled option templates.
        ui::ViewDataList states;
        for (int state = 0; state < 3; ++state)
            states.push_back(std::make_shared<ui::ViewData>(ui::ViewType::vstack));
        node->setViews(std::move(states));
        return node;
    }
    static std::string_view displayName() { return "Collection Picker"; }
    static std::string_view displayTitle() { return displayName(); }
};

struct OffersDisplayDescriptor {
    // Its general data stays at the node's default.
    static std::shared_ptr<ui::ViewData> templateViewData() { return OffersDisplayView::templateViewData(); }
    static std::string_view displayName() { return "Offers Display"; }
    static std::string_view displayTitle() { return displayName(); }
};

struct OffersFilterDescriptor {
    static std::shared_ptr<ui::ViewData> templateViewData() { return OffersFilterView::templateViewData(); }
    static std::string_view displayName() { return "Offers Filter"; }
    static std::string_view displayTitle() { return displayName(); }
};

} // namespace

std::optional<ComplexViewDescriptor> complexViewDescriptor(ComplexViewType type)
{
    switch (type) {
    case ComplexViewType::collectionPicker:
        return ComplexViewDescriptor::of<CollectionPickerDescriptor>();
    case ComplexViewType::offersDisplay:
        return ComplexViewDescriptor::of<OffersDisplayDescriptor>();
    case ComplexViewType::offersFilter:
        return ComplexViewDescriptor::of<OffersFilterDescriptor>();
    case ComplexViewType::tradeInPicker:
        return ComplexViewDescriptor::of<TradeInPickerView>();
    case ComplexViewType::runtimeURLGenerator:
        return ComplexViewDescriptor::of<RuntimeURLGeneratorView>();
    default:
        return std::nullopt;
    }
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
    auto node = std::make_shared<ui::ViewData>(ui::ViewType::custom);
    node->setContent(std::string(rawValue(type)));
    if (!settings.empty())
        node->setGeneralData(std::vector<std::uint8_t>(settings.begin(), settings.end()));
    return node;
}

} // namespace vitrane::core
