#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/model/ContentDataDictionary.h"
#include "content/model/ContentDataEntry.h"

namespace vitrane::core {

class ContentData;

// A locale's top-level content dictionaries, each held shared and never changed in place: copies
// of the list, and the entry index, hold the same dictionaries. Reads as a list of dictionaries;
// a change to one (edit) copies it first when anything else still holds it.
class ContentDictionaryList {
    using Shared = std::shared_ptr<const ContentDataDictionary>;

public:
    using value_type = ContentDataDictionary;
    using size_type = std::size_t;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ContentDataDictionary;
        using difference_type = std::ptrdiff_t;
        using pointer = const ContentDataDictionary*;
        using reference = const ContentDataDictionary&;

        const_iterator() = default;
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        reference operator[](difference_type offset) const { return *at_[offset]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--()
        {
            --at_;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(at_--); }
        const_iterator& operator+=(difference_type offset)
        {
            at_ += offset;
            return *this;
        }
        const_iterator& operator-=(difference_type offset)
        {
            at_ -= offset;
            return *this;
        }
        friend const_iterator operator+(const_iterator at, difference_type offset) { return at += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator at) { return at += offset; }
        friend const_iterator operator-(const_iterator at, difference_type offset) { return at -= offset; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;
        friend auto operator<=>(const const_iterator&, const const_iterator&) = default;

    private:
        friend class ContentDictionaryList;
        explicit const_iterator(std::vector<Shared>::const_iterator at)
            : at_(at)
        {
        }
        std::vector<Shared>::const_iterator at_;
    };
    using iterator = const_iterator;

    ContentDictionaryList() = default;
    ContentDictionaryList(std::vector<ContentDataDictionary> dictionaries);
    ContentDictionaryList(std::initializer_list<ContentDataDictionary> dictionaries)
        : ContentDictionaryList(std::vector<ContentDataDictionary>(dictionaries))
    {
    }

    const_iterator begin() const { return const_iterator(dictionaries_.begin()); }
    const_iterator end() const { return const_iterator(dictionaries_.end()); }
    std::size_t size() const { return dictionaries_.size(); }
    bool empty() const { return dictionaries_.empty(); }
    const ContentDataDictionary& operator[](std::size_t index) const { return *dictionaries_[index]; }
    const ContentDataDictionary& at(std::size_t index) const { return *dictionaries_.at(index); }
    const ContentDataDictionary& front() const { return *dictionaries_.front(); }
    const ContentDataDictionary& back() const { return *dictionaries_.back(); }

    void push_back(ContentDataDictionary dictionary);
    const_iterator insert(const_iterator at, ContentDataDictionary dictionary)
    {
        return insert(at, {std::move(dictionary)});
    }
    const_iterator insert(const_iterator at, std::initializer_list<ContentDataDictionary> dictionaries)
    {
        const ContentDictionaryList made(dictionaries);
        return const_iterator(dictionaries_.insert(at.at_, made.dictionaries_.begin(), made.dictionaries_.end()));
    }
    void clear() { dictionaries_.clear(); }
    // The dictionary at a place, to change.
    ContentDataDictionary& edit(std::size_t index);
    // Replaces the dictionary at a place.
    void replace(std::size_t index, ContentDataDictionary dictionary);
    template <typename Predicate> friend std::size_t erase_if(ContentDictionaryList& list, Predicate predicate)
    {
        return std::erase_if(list.dictionaries_, [&](const Shared& dictionary) { return predicate(*dictionary); });
    }

    // Equal when the dictionaries are, place by place.
    bool operator==(const ContentDictionaryList& other) const;

private:
    friend class ContentData;
    friend class ContentEntryIndex;
    std::vector<Shared> dictionaries_;
};

// A locale's entries by binding key, in key order. Reads like a std::map of key to entry, whose
// elements are pairs of references. An entry is held shared: in the index's own storage, or in
// the dictionary it was found in (which it then keeps alive), so an entry stands once whether
// the dictionaries hold it or not. A change through the index (at, operator[]) copies the entry
// first unless the index alone holds it, so neither the dictionaries nor a copied index change.
class ContentEntryIndex {
    struct Slot {
        std::shared_ptr<const ContentDataEntry> entry;
        // Made by the index itself: changed in place while nothing else holds it.
        bool own = false;
    };
    using Map = std::map<std::string, Slot, std::less<>>;

public:
    using key_type = std::string;
    using mapped_type = ContentDataEntry;
    using value_type = std::pair<const std::string&, const ContentDataEntry&>;
    using size_type = std::size_t;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::bidirectional_iterator_tag;
        using value_type = ContentEntryIndex::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;
        struct pointer {
            value_type pair;
            const value_type* operator->() const { return &pair; }
        };

        const_iterator() = default;
        reference operator*() const { return {at_->first, *at_->second.entry}; }
        pointer operator->() const { return {**this}; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--()
        {
            --at_;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(at_--); }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        friend class ContentEntryIndex;
        explicit const_iterator(Map::const_iterator at)
            : at_(at)
        {
        }
        Map::const_iterator at_;
    };
    using iterator = const_iterator;

    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    template <typename Key> const_iterator find(const Key& key) const { return const_iterator(entries_.find(key)); }
    template <typename Key> const_iterator lower_bound(const Key& key) const
    {
        return const_iterator(entries_.lower_bound(key));
    }
    template <typename Key> bool contains(const Key& key) const { return entries_.contains(key); }
    template <typename Key> std::size_t count(const Key& key) const { return entries_.count(key); }
    const ContentDataEntry& at(std::string_view key) const { return *slot(key).entry; }

    // The entry of a key, to change (a default one added when the key is missing, for
    // operator[]).
    ContentDataEntry& at(std::string_view key) { return owned(slot(key)); }
    ContentDataEntry& operator[](std::string_view key)
    {
        if (!contains(key))
            insert_or_assign(std::string(key), {});
        return at(key);
    }
    std::pair<const_iterator, bool> insert_or_assign(std::string key, ContentDataEntry entry);
    std::pair<const_iterator, bool> emplace(std::string key, ContentDataEntry entry)
    {
        if (const auto found = find(key); found != end())
            return {found, false};
        return insert_or_assign(std::move(key), std::move(entry));
    }
    // Holds the entry under the key, replacing any: the entry itself, not a copy.
    void shareEntry(std::string key, std::shared_ptr<const ContentDataEntry> entry)
    {
        entries_.insert_or_assign(std::move(key), Slot{std::move(entry), false});
    }
    // For a reader that builds the index beside the dictionaries: holds the entry under the key,
    // replacing any, by its place alone, until holdBorrowed() is called. The entry must stand,
    // unmoved, in the dictionaries given to holdBorrowed().
    void borrowEntry(std::string key, const ContentDataEntry& entry);
    // Each borrowed entry made to hold the dictionary it stands in (copied when found in none).
    void holdBorrowed(const ContentDictionaryList& dictionaries);
    // Every key of the other index, its entry (the same one, not a copy) replacing any here.
    void assignAll(const ContentEntryIndex& other);
    // Moves in the other's keys this index does not hold; the rest stay in the other.
    void merge(ContentEntryIndex& other) { entries_.merge(other.entries_); }
    std::size_t erase(std::string_view key);
    const_iterator erase(const_iterator at) { return const_iterator(entries_.erase(at.at_)); }
    void clear() { entries_.clear(); }

    // Equal keys with equal entries.
    bool operator==(const ContentEntryIndex& other) const;

private:
    friend class ContentData;
    Slot& slot(std::string_view key) const
    {
        const auto found = entries_.find(key);
        if (found == entries_.end())
            throw std::out_of_range("no content entry of the key");
        // The map's own element: `at` hands it out for change only from a non-const index.
        return const_cast<Slot&>(found->second);
    }
    // The slot's entry, copied first unless the index made it and alone holds it.
    static ContentDataEntry& owned(Slot& slot)
    {
        if (!slot.own || slot.entry.use_count() != 1)
            slot = {std::make_shared<ContentDataEntry>(*slot.entry), true};
        // Made by the index (not const) and held by it alone.
        return const_cast<ContentDataEntry&>(*slot.entry);
    }
    Map entries_;
};

} // namespace vitrane::core
