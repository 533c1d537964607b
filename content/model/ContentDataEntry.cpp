#include "content/model/ContentDataEntry.h"

#include "content/model/NullAsDefault.h"
#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

ContentDataEntry::ContentDataEntry(std::string type, std::string title, std::string identifier,
    std::optional<std::string> value, std::string source, bool dynamic, std::optional<std::int64_t> width,
    std::optional<std::int64_t> height, std::optional<std::string> poster)
    : type(std::move(type))
    , title(std::move(title))
    , identifier(std::move(identifier))
    , value(std::move(value))
    , source(std::move(source))
    , dynamic(dynamic)
    , width(width)
    , height(height)
    , poster(std::move(poster))
{
}

std::optional<ContentDataEntry::ContentType> ContentDataEntry::contentType(std::string_view identifier)
{
    return foundation::fromRawValue<ContentType>(identifier);
}

std::string_view ContentDataEntry::typeIdentifier(ContentType type)
{
    return foundation::rawValue(type);
}

bool ContentDataEntry::hasContentType(ContentType contentType) const
{
    return type == typeIdentifier(contentType);
}

std::optional<std::vector<ContentDataEntry>> removingDynamicEntries(
    const std::optional<std::vector<ContentDataEntry>>& entries)
{
    if (!entries)
        return std::nullopt;
    std::vector<ContentDataEntry> kept;
    kept.reserve(entries->size());
    for (const auto& entry : *entries) {
        if (!entry.dynamic)
            kept.push_back(entry.removingDynamicEntries());
    }
    return kept;
}

ContentDataEntry ContentDataEntry::removingDynamicEntries() const
{
    ContentDataEntry copy = *this;
    copy.imageArray = core::removingDynamicEntries(imageArray);
    copy.collection = core::removingDynamicEntries(collection);
    copy.collectionItemEntries = core::removingDynamicEntries(collectionItemEntries);
    return copy;
}

std::size_t ContentDataEntry::hash() const
{
    return hashOf(type, title, identifier, value, width, height, poster);
}

// Type is required; the texts and the flag read null as their default; the values that only
// describe the entry further are lenient; the nested lists are strict, so one bad entry fails
// the entry holding it. Absent optionals are left out (`sparse`: written when not absent).
const foundation::coding::RecordCoding<ContentDataEntry>& ContentDataEntry::coding()
{
    using namespace foundation::coding;
    using E = ContentDataEntry;
    static const RecordCoding<E> table(required("type", &E::type),
        optional<NullAsDefault<std::string>>("title", &E::title),
        optional<NullAsDefault<std::string>>("identifier", &E::identifier),
        sparse("customIdentifier", &E::customIdentifier), sparse("value", &E::value),
        optional<NullAsDefault<std::string>>("source", &E::source),
        optional<NullAsDefault<bool>>("dynamic", &E::dynamic), sparse("width", &E::width), sparse("height", &E::height),
        sparse("poster", &E::poster), optional("imageArray", &E::imageArray), optional("collection", &E::collection),
        optional("collectionItemEntries", &E::collectionItemEntries), sparse("stringsArray", &E::stringsArray),
        sparse("accessibilityText", &E::accessibilityText), sparse("imageClass", &E::imageClass),
        sparse("collectionItemBinding", &E::collectionItemBinding));
    return table;
}

} // namespace vitrane::core
