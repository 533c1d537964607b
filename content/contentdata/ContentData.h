#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/backend/OffersDictionary.h"
#include "content/backend/QVXContentResponse.h"
#include "content/contentdata/ContentDataStorage.h"
#include "content/model/ContentDataDictionary.h"
#include "foundation/coding/Codable.h"

namespace vitrane::core {

// One package's bound content for one locale: the top-level dictionaries, an index of their
// entries by binding key, the offer tables and the offer display switches. Owners share one
// instance per locale (std::shared_ptr) and use it from one thread at a time.
//
// The index is kept only by the operations below, never by changing the dictionaries; its entries
// are values of their own (a change to one changes no dictionary), held once: an index entry equal
// to the dictionaries' entry of its key is that entry, shared (ContentDataStorage.h).
class ContentData {
public:
    // Ordered, so a written document lists the index the same way every time.
    using EntryIndex = ContentEntryIndex;
    using DictionaryList = ContentDictionaryList;

    DictionaryList contentDataDictionaries;
    EntryIndex entriesByID;
    std::optional<std::vector<OffersDictionary>> offers;
    std::optional<std::vector<TradeInDevice>> tradeInDevices;
    std::optional<std::vector<OfferLookup>> offerLookups;
    std::optional<std::vector<TradeInLookup>> defaultTradeInLookup;
    GeoConfiguration config;

    ContentData() = default;
    // The response's products, accessories and label dictionaries, then the local dictionaries,
    // indexed so that a later entry of a key wins; the offer tables and switches as they are.
    ContentData(const QVXContentResponse& response, const std::vector<ContentDataDictionary>& dictionaries);

    // The key an entry is indexed under: its custom identifier when present (even empty), else
    // its identifier.
    static const std::string& entryKey(const ContentDataEntry& entry);
    // Every entry of the dictionaries (their allEntries, in order) under its key; a later entry
    // of a key replaces an earlier one.
    static EntryIndex entryIndex(const DictionaryList& dictionaries);
    // Adds the keys the index does not hold yet; an existing entry stays.
    void addToIndex(EntryIndex index);

    // Replaces the dictionaries and adds their entries to the index (existing entries win).
    void loadData(DictionaryList dictionaries);
    // Replaces the local dictionary of the same identifier by this one, at the end, and indexes
    // its entries where no entry is indexed yet.
    void addLocalData(const ContentDataDictionary& dictionary);
    // Removes every dictionary of the identifier and the index keys of the first one's entries;
    // those keys are then indexed again from the dictionaries that remain, so entries other
    // dictionaries still hold keep their bindings.
    void removeLocalData(const ContentDataDictionary& dictionary);
    // The first top-level dictionary's find (ContentDataDictionary::dictionary).
    std::optional<ContentDataDictionary> dictionary(std::string_view identifier) const;

    // Removes every dynamic entry from the dictionaries, and from the index the dynamic entries
    // and the dynamic members of "public.collection" entries (other index entries keep theirs).
    void removeDynamicEntries();

    bool operator==(const ContentData&) const = default;

    // Each index entry equal to the entry a fresh index holds under the entry's own key becomes
    // that entry, shared; the rest stay as they are.
    void shareIndexedEntries();

    // "contentData" (required), "entriesByID" (missing or unreadable: rebuilt from the
    // dictionaries; a readable one is kept as stored), "offers", "tradeInDevices", "offerLookup",
    // "defaultTradeInLookup" (each absent when unreadable; written as null when absent), "config".
    static const foundation::coding::RecordCoding<ContentData>& coding();

private:
    // Index entries held in a dictionary the content no longer holds (dropped by the operations
    // above) become copies of their own, so the dictionary goes.
    void releaseDroppedDictionaries();
};

} // namespace vitrane::core
