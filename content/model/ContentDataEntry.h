#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/core/OutOfLine.h"

namespace vitrane::core {

// One piece of bindable content (a text, an image, an image's address, an image collection, a
// collection of items, a video or a link) with the identifier by which views bind to it.
struct ContentDataEntry {
    // The content types an entry's `type` text may name. The entry keeps its type as text, so an
    // entry of any other type is read, written and walked like the rest.
    enum class ContentType { collection, image, imageURL, imageCollection, plainText, video, link };
    friend constexpr auto rawValues(ContentType)
    {
        return foundation::rawValueTable<ContentType>({
            {ContentType::collection, "public.collection"},
            {ContentType::image, "public.image"},
            {ContentType::imageURL, "public.image-url"},
            {ContentType::imageCollection, "public.image-collection"},
            {ContentType::plainText, "public.plain-text"},
            {ContentType::video, "public.video"},
            {ContentType::link, "public.link"},
        });
    }

    // A package holds tens of thousands of entries, nearly all without the later members: those
    // are kept out of line, a pointer each.
    std::string type;
    std::string title;
    std::string identifier;
    // When present, content data indexes the entry under it instead of `identifier`.
    foundation::OutOfLine<std::string> customIdentifier;
    std::optional<std::string> value;
    std::string source;
    // Live back-end data: removed from a locale before fresh content is merged in.
    bool dynamic = false;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    foundation::OutOfLine<std::string> poster;
    foundation::OutOfLine<std::vector<ContentDataEntry>> imageArray;
    foundation::OutOfLine<std::vector<ContentDataEntry>> collection;
    foundation::OutOfLine<std::vector<ContentDataEntry>> collectionItemEntries;
    foundation::OutOfLine<std::vector<std::string>> stringsArray;
    foundation::OutOfLine<std::string> accessibilityText;
    foundation::OutOfLine<std::string> imageClass;
    foundation::OutOfLine<std::string> collectionItemBinding;

    ContentDataEntry() = default;
    // The lists, the custom identifier, the accessibility text, the image class and the item
    // binding start absent.
    ContentDataEntry(std::string type, std::string title, std::string identifier, std::optional<std::string> value,
        std::string source, bool dynamic, std::optional<std::int64_t> width = std::nullopt,
        std::optional<std::int64_t> height = std::nullopt, std::optional<std::string> poster = std::nullopt);

    // The type named by an identifier text, compared exactly; none for any other text.
    static std::optional<ContentType> contentType(std::string_view identifier);
    static std::string_view typeIdentifier(ContentType type);

    bool hasContentType(ContentType type) const;

    // A copy whose nested lists hold no dynamic entries, at any depth; the entry's own flag is
    // the caller's business and stays as it is.
    ContentDataEntry removingDynamicEntries() const;

    bool operator==(const ContentDataEntry&) const = default;
    // Covers type, title, identifier, value, width, height and poster only.
    std::size_t hash() const;

    static const foundation::coding::RecordCoding<ContentDataEntry>& coding();
};

// Removes the dynamic entries of a list (each kept one without its own nested dynamic entries);
// an absent list stays absent.
std::optional<std::vector<ContentDataEntry>> removingDynamicEntries(
    const std::optional<std::vector<ContentDataEntry>>& entries);

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::ContentDataEntry> {
    std::size_t operator()(const vitrane::core::ContentDataEntry& entry) const { return entry.hash(); }
};
