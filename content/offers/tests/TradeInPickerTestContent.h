#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/contentdata/ContentData.h"
#include "content/offers/TradeInPickerViewData.h"
#include "foundation/coding/Coding.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/ViewData.h"

namespace tradeintest {

using namespace vitrane::core;

inline TradeInDevice device(std::string id, std::optional<std::string> capacity = std::nullopt,
    std::optional<std::int64_t> order = std::nullopt, double maxValue = 100)
{
    return TradeInDevice{
        std::move(id), maxValue, "$" + std::to_string(static_cast<int>(maxValue)), std::move(capacity), order};
}

// Content with the given trade-in devices, and a dictionary "root" holding the collection
// "rootTrade" whose sub-dictionaries name `collected` (an absent list when `collected` is none).
inline ContentData tradeInContent(
    std::vector<TradeInDevice> devices, std::optional<std::vector<std::string>> collected = std::nullopt)
{
    ContentDataDictionary collection;
    collection.identifier = "rootTrade";
    if (collected) {
        collection.dictionaries.emplace();
        for (const auto& id : *collected) {
            ContentDataDictionary item;
            item.identifier = id;
            collection.dictionaries->push_back(std::move(item));
        }
    }
    ContentDataDictionary root;
    root.identifier = "root";
    root.dictionaries = std::vector<ContentDataDictionary>{collection};
    ContentData content;
    content.loadData({root});
    content.tradeInDevices = std::move(devices);
    return content;
}

// A trade-in picker node with the settings as its general data and the given children.
inline std::shared_ptr<vitrane::ui::ViewData> pickerNode(
    const std::string& settingsJson, const std::string& name, vitrane::ui::ViewDataList children = {})
{
    auto node = std::make_shared<vitrane::ui::ViewData>(vitrane::ui::ViewType::custom);
    node->setContent("tradeInPicker");
    node->setName(name);
    node->setGeneralData({settingsJson.begin(), settingsJson.end()});
    node->setViews(std::move(children));
    return node;
}

// A node variation whose general data holds the given settings fields.
inline vitrane::ui::ViewDataVariation settingsVariation(
    const vitrane::ui::Condition& condition, const std::string& json)
{
    auto data = std::make_shared<vitrane::ui::ViewData>(vitrane::ui::ViewType::custom);
    data->setGeneralData({json.begin(), json.end()});
    return {"variation", condition, data};
}

} // namespace tradeintest
