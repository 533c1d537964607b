#include "content/contentdata/ContentDataStorage.h"

#include <algorithm>

namespace vitrane::core {

ContentDictionaryList::ContentDictionaryList(std::vector<ContentDataDictionary> dictionaries)
{
    dictionaries_.reserve(dictionaries.size());
    for (auto& dictionary : dictionaries)
        dictionaries_.push_back(std::make_shared<ContentDataDictionary>(std::move(dictionary)));
}

void ContentDictionaryList::push_back(ContentDataDictionary dictionary)
{
    dictionaries_.push_back(std::make_shared<ContentDataDictionary>(std::move(dictionary)));
}

ContentDataDictionary& ContentDictionaryList::edit(std::size_t index)
{
    auto& shared = dictionaries_.at(index);
    // Held elsewhere too (a copy of the list, the index's entries): changed as a copy of its own.
    if (shared.use_count() != 1)
        shared = std::make_shared<ContentDataDictionary>(*shared);
    // Every dictionary is made here, not const.
    return const_cast<ContentDataDictionary&>(*shared);
}

void ContentDictionaryList::replace(std::size_t index, ContentDataDictionary dictionary)
{
    dictionaries_.at(index) = std::make_shared<ContentDataDictionary>(std::move(dictionary));
}

bool ContentDictionaryList::operator==(const ContentDictionaryList& other) const
{
    return std::equal(dictionaries_.begin(), dictionaries_.end(), other.dictionaries_.begin(),
        other.dictionaries_.end(), [](const Shared& a, const Shared& b) { return a == b || *a == *b; });
}

std::pair<ContentEntryIndex::const_iterator, bool> ContentEntryIndex::insert_or_assign(
    std::string key, ContentDataEntry entry)
{
    const auto size = entries_.size();
    const auto at = entries_.insert_or_assign(
        entries_.end(), std::move(key), Slot{std::make_shared<ContentDataEntry>(std::move(entry)), true});
    return {const_iterator(at), entries_.size() != size};
}

void ContentEntryIndex::borrowEntry(std::string key, const ContentDataEntry& entry)
{
    // No owner: the pointer alone, until holdBorrowed(). A stored index is written in key order, so
    // each key is looked for after the last one first (the map's search otherwise).
    entries_.insert_or_assign(entries_.end(), std::move(key),
        Slot{std::shared_ptr<const ContentDataEntry>(std::shared_ptr<const ContentDataEntry>(), &entry), false});
}

void ContentEntryIndex::holdBorrowed(const ContentDictionaryList& dictionaries)
{
    const auto borrowed = [](const Slot& slot) { return slot.entry && slot.entry.use_count() == 0; };
    if (std::none_of(entries_.begin(), entries_.end(), [&](const auto& item) { return borrowed(item.second); }))
        return;
    // Each entry's place with the dictionary holding it, by place.
    std::vector<std::pair<const ContentDataEntry*, std::size_t>> places;
    for (std::size_t index = 0; index < dictionaries.dictionaries_.size(); ++index)
        dictionaries.dictionaries_[index]->forEachEntry(
            [&](const ContentDataEntry& entry) { places.emplace_back(&entry, index); });
    std::sort(places.begin(), places.end());
    for (auto& [key, slot] : entries_) {
        if (!borrowed(slot))
            continue;
        const auto* entry = slot.entry.get();
        const auto found = std::lower_bound(places.begin(), places.end(), std::pair(entry, std::size_t{0}));
        if (found != places.end() && found->first == entry)
            slot = {std::shared_ptr<const ContentDataEntry>(dictionaries.dictionaries_[found->second], entry), false};
        else
            slot = {std::make_shared<ContentDataEntry>(*entry), true};
    }
}

void ContentEntryIndex::assignAll(const ContentEntryIndex& other)
{
    for (const auto& [key, slot] : other.entries_) {
        // Held by both indexes now: neither changes it in place.
        entries_.insert_or_assign(key, Slot{slot.entry, slot.own});
    }
}

std::size_t ContentEntryIndex::erase(std::string_view key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return 0;
    entries_.erase(found);
    return 1;
}

bool ContentEntryIndex::operator==(const ContentEntryIndex& other) const
{
    return std::equal(entries_.begin(), entries_.end(), other.entries_.begin(), other.entries_.end(),
        [](const Map::value_type& a, const Map::value_type& b) {
            return a.first == b.first && (a.second.entry == b.second.entry || *a.second.entry == *b.second.entry);
        });
}

} // namespace vitrane::core
