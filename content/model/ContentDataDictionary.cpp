#include "content/model/ContentDataDictionary.h"

#include "content/model/PresizedList.h"
#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

namespace {

using EntryVisit = std::function<void(const ContentDataEntry&)>;

// The items of each collection in the list, then, item by item, the item's own entries and
// their collection-nested entries. An item's own `collection` is not descended into.
void visitCollectionNested(const std::vector<ContentDataEntry>& entries, const EntryVisit& visit)
{
    for (const auto& entry : entries) {
        if (!entry.collection)
            continue;
        for (const auto& item : *entry.collection)
            visit(item);
        for (const auto& item : *entry.collection) {
            if (!item.collectionItemEntries)
                continue;
            for (const auto& nested : *item.collectionItemEntries)
                visit(nested);
            visitCollectionNested(*item.collectionItemEntries, visit);
        }
    }
}

void visitOwn(const ContentDataDictionary& dictionary, const EntryVisit& visit)
{
    if (!dictionary.entries)
        return;
    for (const auto& entry : *dictionary.entries)
        visit(entry);
    visitCollectionNested(*dictionary.entries, visit);
}

// The children first, then each child's own walk.
void visitDescendants(const ContentDataDictionary& dictionary, const EntryVisit& visit)
{
    if (!dictionary.dictionaries)
        return;
    for (const auto& child : *dictionary.dictionaries)
        visitOwn(child, visit);
    for (const auto& child : *dictionary.dictionaries)
        visitDescendants(child, visit);
}

} // namespace

std::vector<ContentDataEntry> ContentDataDictionary::allEntries() const
{
    std::vector<ContentDataEntry> result;
    forEachEntry([&](const ContentDataEntry& entry) { result.push_back(entry); });
    return result;
}

void ContentDataDictionary::forEachEntry(const std::function<void(const ContentDataEntry&)>& visit) const
{
    visitOwn(*this, visit);
    visitDescendants(*this, visit);
}

namespace {
const ContentDataDictionary* findDictionary(const ContentDataDictionary& tree, std::string_view identifier)
{
    if (tree.identifier == identifier)
        return &tree;
    if (!identifier.starts_with(tree.identifier) || !tree.dictionaries)
        return nullptr;
    for (const auto& child : *tree.dictionaries) {
        if (const auto* found = findDictionary(child, identifier))
            return found;
    }
    return nullptr;
}
} // namespace

std::optional<ContentDataDictionary> ContentDataDictionary::dictionary(std::string_view identifier) const
{
    if (const auto* found = findDictionary(*this, identifier))
        return *found;
    return std::nullopt;
}

ContentDataDictionary ContentDataDictionary::removingDynamicEntries() const
{
    ContentDataDictionary copy;
    copy.value = value;
    copy.title = title;
    copy.identifier = identifier;
    copy.entries = core::removingDynamicEntries(entries);
    copy.imageArray = core::removingDynamicEntries(imageArray);
    if (dictionaries) {
        copy.dictionaries.emplace();
        copy.dictionaries->reserve(dictionaries->size());
        for (const auto& child : *dictionaries)
            copy.dictionaries->push_back(child.removingDynamicEntries());
    }
    return copy;
}

std::size_t ContentDataDictionary::hash() const
{
    return hashOf(title, identifier);
}

const foundation::coding::RecordCoding<ContentDataDictionary>& ContentDataDictionary::coding()
{
    using namespace foundation::coding;
    using D = ContentDataDictionary;
    static const RecordCoding<D> table(optional("value", &D::value), required("title", &D::title),
        required("identifier", &D::identifier),
        optional<PresizedList<std::optional<std::vector<ContentDataEntry>>>>("entries", &D::entries),
        optional("dictionaries", &D::dictionaries), optional("imageArray", &D::imageArray));
    return table;
}

} // namespace vitrane::core
