#include "examples/sample/ContentIndex.h"

#include <utility>

#include "foundation/coding/Coding.h"

namespace vitrane::examples {

namespace {

struct EntryFields {
    std::string type;
    std::string title;
    std::string identifier;
    std::optional<std::string> customIdentifier;
    std::optional<std::string> value;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<std::vector<EntryFields>> imageArray;
    std::optional<std::vector<EntryFields>> collection;
    std::optional<std::vector<EntryFields>> collectionItemEntries;
    std::optional<std::string> accessibilityText;
    std::optional<std::string> imageClass;

    bool operator==(const EntryFields&) const = default;

    static const foundation::coding::RecordCoding<EntryFields>& coding()
    {
        using namespace foundation::coding;
        using E = EntryFields;
        static const RecordCoding<E> table(required("type", &E::type), required("title", &E::title),
            required("identifier", &E::identifier), optional("customIdentifier", &E::customIdentifier),
            optional("value", &E::value), optional("width", &E::width), optional("height", &E::height),
            optional("imageArray", &E::imageArray), optional("collection", &E::collection),
            optional("collectionItemEntries", &E::collectionItemEntries),
            optional("accessibilityText", &E::accessibilityText), optional("imageClass", &E::imageClass));
        return table;
    }
};

struct DictionaryFields {
    std::optional<std::string> value;
    std::string title;
    std::string identifier;
    std::optional<std::vector<EntryFields>> entries;
    std::optional<std::vector<DictionaryFields>> dictionaries;
    std::optional<std::vector<EntryFields>> imageArray;

    bool operator==(const DictionaryFields&) const = default;

    static const foundation::coding::RecordCoding<DictionaryFields>& coding()
    {
        using namespace foundation::coding;
        using D = DictionaryFields;
        static const RecordCoding<D> table(optional("value", &D::value), required("title", &D::title),
            required("identifier", &D::identifier), optional("entries", &D::entries),
            optional("dictionaries", &D::dictionaries), optional("imageArray", &D::imageArray));
        return table;
    }
};

struct DocumentFields {
    std::vector<DictionaryFields> contentData;

    bool operator==(const DocumentFields&) const = default;

    static const foundation::coding::RecordCoding<DocumentFields>& coding()
    {
        using namespace foundation::coding;
        static const RecordCoding<DocumentFields> table(required("contentData", &DocumentFields::contentData));
        return table;
    }
};

template <typename T> const std::vector<T>& listOf(const std::optional<std::vector<T>>& list)
{
    static const std::vector<T> none;
    return list ? *list : none;
}

} // namespace

foundation::Result<ContentIndex, foundation::coding::CodingError> ContentIndex::decode(std::string_view text)
{
    using Outcome = foundation::Result<ContentIndex, foundation::coding::CodingError>;
    auto document = foundation::coding::decode<DocumentFields>(text);
    if (document.isFailure())
        return Outcome::failure(document.error());

    ContentIndex index;
    // Work lists instead of recursion: content data from outside may nest deeply.
    std::vector<const DictionaryFields*> dictionaries;
    std::vector<const EntryFields*> entries;
    for (auto it = document.value().contentData.rbegin(); it != document.value().contentData.rend(); ++it)
        dictionaries.push_back(&*it);
    auto pushEntries = [&entries](const std::vector<EntryFields>& list) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            entries.push_back(&*it);
    };
    while (!dictionaries.empty() || !entries.empty()) {
        if (!entries.empty()) {
            const EntryFields& fields = *entries.back();
            entries.pop_back();
            ContentEntry entry{fields.type, fields.identifier, fields.value, fields.accessibilityText,
                fields.imageClass, fields.width, fields.height, {}};
            for (const auto& item : listOf(fields.collection))
                entry.itemIdentifiers.push_back(item.identifier);
            index.entries_.try_emplace(fields.customIdentifier.value_or(fields.identifier), std::move(entry));
            pushEntries(listOf(fields.collectionItemEntries));
            pushEntries(listOf(fields.collection));
            pushEntries(listOf(fields.imageArray));
            continue;
        }
        const DictionaryFields& dictionary = *dictionaries.back();
        dictionaries.pop_back();
        const auto& children = listOf(dictionary.dictionaries);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            dictionaries.push_back(&*it);
        pushEntries(listOf(dictionary.imageArray));
        pushEntries(listOf(dictionary.entries));
    }
    return Outcome::success(std::move(index));
}

const ContentEntry* ContentIndex::entry(std::string_view key) const
{
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

} // namespace vitrane::examples
