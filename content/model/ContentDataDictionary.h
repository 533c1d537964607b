#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/model/ContentDataEntry.h"
#include "foundation/coding/Codable.h"

namespace vitrane::core {

// A group of content entries and sub-dictionaries under an identifier and a title. An absent list
// and an empty one are told apart (in equality and in the JSON form).
struct ContentDataDictionary {
    std::optional<std::string> value;
    std::string title;
    std::string identifier;
    std::optional<std::vector<ContentDataEntry>> entries;
    std::optional<std::vector<ContentDataDictionary>> dictionaries;
    std::optional<std::vector<ContentDataEntry>> imageArray;

    // Every entry of the subtree, dynamic ones included, never those of an image array: this
    // dictionary's entries and their collection items, then those of each descendant dictionary
    // (children before grandchildren, each child's subtree in turn).
    std::vector<ContentDataEntry> allEntries() const;
    // The entries allEntries() lists, in its order, each visited where it stands.
    void forEachEntry(const std::function<void(const ContentDataEntry&)>& visit) const;

    // This dictionary when its identifier is the one sought; else, when the identifier begins
    // with this one's, the first find among the sub-dictionaries in order. So the search only
    // descends through prefixes of the identifier (every identifier begins with "").
    std::optional<ContentDataDictionary> dictionary(std::string_view identifier) const;

    // A copy without dynamic entries; sub-dictionaries stay, even when left empty.
    ContentDataDictionary removingDynamicEntries() const;

    bool operator==(const ContentDataDictionary&) const = default;
    // Covers title and identifier only.
    std::size_t hash() const;

    static const foundation::coding::RecordCoding<ContentDataDictionary>& coding();
};

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::ContentDataDictionary> {
    std::size_t operator()(const vitrane::core::ContentDataDictionary& dictionary) const { return dictionary.hash(); }
};
