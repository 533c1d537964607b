#include "content/contentdata/ContentData.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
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

namespace {

using SharedDictionary = std::shared_ptr<const ContentDataDictionary>;

// Every entry of the dictionary under its key, held where the dictionary holds it.
void indexEntries(ContentData::EntryIndex& index, const SharedDictionary& dictionary,
    const std::function<bool(const std::string&)>& wanted = {})
{
    dictionary->forEachEntry([&](const ContentDataEntry& entry) {
        const auto& key = ContentData::entryKey(entry);
        if (!wanted || wanted(key))
            index.shareEntry(key, std::shared_ptr<const ContentDataEntry>(dictionary, &entry));
    });
}

// An optional list (std::optional or OutOfLine) as a pointer, none when absent.
template <typename List> const std::vector<ContentDataEntry>* listOf(const List& list)
{
    return list ? &*list : nullptr;
}

bool hasDynamicEntries(const std::vector<ContentDataEntry>* entries);

bool hasDynamicEntries(const ContentDataEntry& entry)
{
    return entry.dynamic || hasDynamicEntries(listOf(entry.imageArray)) || hasDynamicEntries(listOf(entry.collection))
        || hasDynamicEntries(listOf(entry.collectionItemEntries));
}

bool hasDynamicEntries(const std::vector<ContentDataEntry>* entries)
{
    return entries
        && std::any_of(entries->begin(), entries->end(), [](const auto& entry) { return hasDynamicEntries(entry); });
}

// Whether removingDynamicEntries() would change the dictionary.
bool hasDynamicEntries(const ContentDataDictionary& dictionary)
{
    if (hasDynamicEntries(listOf(dictionary.entries)) || hasDynamicEntries(listOf(dictionary.imageArray)))
        return true;
    return dictionary.dictionaries
        && std::any_of(dictionary.dictionaries->begin(), dictionary.dictionaries->end(),
            [](const ContentDataDictionary& child) { return hasDynamicEntries(child); });
}

} // namespace

ContentData::EntryIndex ContentData::entryIndex(const DictionaryList& dictionaries)
{
    EntryIndex index;
    for (const auto& dictionary : dictionaries.dictionaries_)
        indexEntries(index, dictionary);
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

void ContentData::loadData(DictionaryList dictionaries)
{
    const bool replacing = !contentDataDictionaries.empty();
    contentDataDictionaries = std::move(dictionaries);
    addToIndex(entryIndex(contentDataDictionaries));
    if (replacing)
        releaseDroppedDictionaries();
    Log::info("ContentData loaded " + std::to_string(entriesByID.size()) + " entries");
}

void ContentData::addLocalData(const ContentDataDictionary& dictionary)
{
    removeLocalData(dictionary);
    contentDataDictionaries.push_back(dictionary);
    EntryIndex added;
    indexEntries(added, contentDataDictionaries.dictionaries_.back());
    addToIndex(std::move(added));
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
    stored->forEachEntry([&](const ContentDataEntry& entry) {
        if (entriesByID.erase(entryKey(entry)) > 0)
            removed.insert(entryKey(entry));
    });
    erase_if(contentDataDictionaries, [&](const ContentDataDictionary& d) { return d.identifier == identifier; });
    // A key the removed dictionary shared with another dictionary is bound again to that one's
    // entry (the last of the key, as in a fresh index).
    if (!removed.empty()) {
        for (const auto& remaining : contentDataDictionaries.dictionaries_)
            indexEntries(entriesByID, remaining, [&](const std::string& key) { return removed.contains(key); });
    }
    releaseDroppedDictionaries();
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
    bool replaced = false;
    for (std::size_t index = 0; index < contentDataDictionaries.size(); ++index) {
        // A dictionary without dynamic entries stays the one the index holds entries of.
        if (hasDynamicEntries(contentDataDictionaries[index])) {
            contentDataDictionaries.replace(index, contentDataDictionaries[index].removingDynamicEntries());
            replaced = true;
        }
    }
    const auto collectionType = ContentDataEntry::typeIdentifier(ContentDataEntry::ContentType::collection);
    auto& entries = entriesByID.entries_;
    for (auto it = entries.begin(); it != entries.end();) {
        const auto& entry = *it->second.entry;
        if (entry.dynamic) {
            it = entries.erase(it);
            continue;
        }
        if (entry.type == collectionType && hasDynamicEntries(listOf(entry.collection)))
            it->second = {std::make_shared<ContentDataEntry>(entry.removingDynamicEntries()), true};
        ++it;
    }
    // Entries of the replaced dictionaries are held again from the new ones where equal.
    if (replaced) {
        shareIndexedEntries();
        releaseDroppedDictionaries();
    }
}

void ContentData::releaseDroppedDictionaries()
{
    const std::set<std::shared_ptr<const void>, std::owner_less<>> held(
        contentDataDictionaries.dictionaries_.begin(), contentDataDictionaries.dictionaries_.end());
    for (auto& [key, slot] : entriesByID.entries_) {
        if (!slot.own && !held.contains(slot.entry))
            slot = {std::make_shared<ContentDataEntry>(*slot.entry), true};
    }
}

void ContentData::shareIndexedEntries()
{
    if (entriesByID.empty())
        return;
    const auto fresh = entryIndex(contentDataDictionaries);
    for (auto& [key, slot] : entriesByID.entries_) {
        // Under its own key, not necessarily the one it is stored under.
        const auto from = fresh.entries_.find(entryKey(*slot.entry));
        if (from == fresh.entries_.end() || from->second.entry == slot.entry)
            continue;
        if (*from->second.entry == *slot.entry)
            slot = from->second;
    }
}

namespace {

// The dictionaries are coded as the list they read as.
struct DictionaryListCoding {
    using Dictionaries = std::vector<ContentDataDictionary>;
    static bool decode(
        const boost::json::value& json, ContentData::DictionaryList& out, foundation::coding::Decoder& decoder)
    {
        Dictionaries dictionaries;
        if (!foundation::coding::Coder<Dictionaries>::decode(json, dictionaries, decoder))
            return false;
        out = std::move(dictionaries);
        return true;
    }
    static bool encode(
        const ContentData::DictionaryList& value, boost::json::value& out, foundation::coding::Encoder& encoder)
    {
        return foundation::coding::detail::encodeList(value, out, encoder);
    }
};

} // namespace

const foundation::coding::RecordCoding<ContentData>& ContentData::coding()
{
    using namespace foundation::coding;
    using C = ContentData;
    static const RecordCoding<C> table
        = RecordCoding<C>(required<DictionaryListCoding>("contentData", &C::contentDataDictionaries),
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
                  else
                      data.shareIndexedEntries();
              });
    return table;
}

} // namespace vitrane::core
