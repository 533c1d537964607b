#include "content/contentdata/ContentData.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/coding/Coding.h"
#include "foundation/logging/Log.h"

namespace vitrane::core {

using foundation::logging::Log;

ContentData::ContentData(const QVXContentResponse& response, const std::vector<ContentDataDictionary>& dictionaries)
    : offers(response.offers)
    , tradeInDevices(response.tradeInDevices)
    , offerLookups(response.offerLookup)
    , defaultTradeInLookup(response.defaultTradeInLookup)
    , config(response.config)
{
    std::vector<ContentDataDictionary> all;
    all.reserve(response.products.size() + response.accessories.size()
        + (response.labelsDictionaries ? response.labelsDictionaries->size() : 0) + dictionaries.size());
    all.insert(all.end(), response.products.begin(), response.products.end());
    all.insert(all.end(), response.accessories.begin(), response.accessories.end());
    if (response.labelsDictionaries)
        all.insert(all.end(), response.labelsDictionaries->begin(), response.labelsDictionaries->end());
    all.insert(all.end(), dictionaries.begin(), dictionaries.end());
    loadData(std::move(all));
}

const std::string& ContentData::entryKey(const ContentDataEntry& entry)
{
    return entry.customIdentifier ? *entry.customIdentifier : entry.identifier;
}

ContentData::EntryIndex ContentData::entryIndex(const std::vector<ContentDataDictionary>& dictionaries)
{
    EntryIndex index;
    for (const auto& dictionary : dictionaries) {
        for (auto& entry : dictionary.allEntries()) {
            auto key = entryKey(entry);
            index.insert_or_assign(std::move(key), std::move(entry));
        }
    }
    return index;
}

void ContentData::addToIndex(EntryIndex index)
{
    if (entriesByID.empty()) {
        entriesByID = std::move(index);
        return;
    }
    entriesByID.merge(index);
}

void ContentData::loadData(std::vector<ContentDataDictionary> dictionaries)
{
    contentDataDictionaries = std::move(dictionaries);
    addToIndex(entryIndex(contentDataDictionaries));
    Log::info("ContentData loaded " + std::to_string(entriesByID.size()) + " entries");
}

void ContentData::addLocalData(const ContentDataDictionary& dictionary)
{
    removeLocalData(dictionary);
    contentDataDictionaries.push_back(dictionary);
    addToIndex(entryIndex({dictionary}));
    Log::info("ContentData added, now has " + std::to_string(entriesByID.size()) + " entries");
}

void ContentData::removeLocalData(const ContentDataDictionary& dictionary)
{
    const auto& identifier = dictionary.identifier;
    const auto stored = std::find_if(contentDataDictionaries.begin(), contentDataDictionaries.end(),
        [&](const ContentDataDictionary& d) { return d.identifier == identifier; });
    if (stored == contentDataDictionaries.end())
        return;
    std::unordered_set<std::string> removed;
    for (const auto& entry : stored->allEntries()) {
        if (entriesByID.erase(entryKey(entry)) > 0)
            removed.insert(entryKey(entry));
    }
    std::erase_if(contentDataDictionaries, [&](const ContentDataDictionary& d) { return d.identifier == identifier; });
    // A key the removed dictionary shared with another dictionary is bound again to that one's
    // entry (the last of the key, as in a fresh index).
    if (removed.empty())
        return;
    for (const auto& remaining : contentDataDictionaries) {
        for (auto& entry : remaining.allEntries()) {
            if (auto key = entryKey(entry); removed.contains(key))
                entriesByID.insert_or_assign(std::move(key), std::move(entry));
        }
    }
}

std::optional<ContentDataDictionary> ContentData::dictionary(std::string_view identifier) const
{
    for (const auto& top : contentDataDictionaries) {
        if (auto found = top.dictionary(identifier))
            return found;
    }
    return std::nullopt;
}

void ContentData::removeDynamicEntries()
{
    for (auto& dictionary : contentDataDictionaries)
        dictionary = dictionary.removingDynamicEntries();
    const auto collectionType = ContentDataEntry::typeIdentifier(ContentDataEntry::ContentType::collection);
    for (auto it = entriesByID.begin(); it != entriesByID.end();) {
        if (it->second.dynamic) {
            it = entriesByID.erase(it);
            continue;
        }
        if (it->second.type == collectionType)
            it->second = it->second.removingDynamicEntries();
        ++it;
    }
}

const foundation::coding::RecordCoding<ContentData>& ContentData::coding()
{
    using namespace foundation::coding;
    using C = ContentData;
    static const RecordCoding<C> table = RecordCoding<C>(required("contentData", &C::contentDataDictionaries),
        lenient("entriesByID", &C::entriesByID), lenient("offers", &C::offers).always(),
        lenient("tradeInDevices", &C::tradeInDevices).always(), lenient("offerLookup", &C::offerLookups).always(),
        lenient("defaultTradeInLookup", &C::defaultTradeInLookup).always(), lenient("config", &C::config))
                                             .afterDecoding([](C& data, ObjectReader& reader) {
                                                 // A missing or unreadable index (an unreadable one
                                                 // reads as empty) is built again.
                                                 const auto* stored = reader.find("entriesByID");
                                                 const auto* object = stored ? stored->if_object() : nullptr;
                                                 if (!object || (data.entriesByID.empty() && !object->empty()))
                                                     data.entriesByID = entryIndex(data.contentDataDictionaries);
                                             });
    return table;
}

} // namespace vitrane::core
