#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/CodingError.h"
#include "foundation/core/Result.h"

namespace vitrane::examples {

// One entry of a package's content data, as far as showing a sample page needs it.
struct ContentEntry {
    std::string type; // "public.plain-text", "public.image", ...
    std::string identifier;
    std::optional<std::string> value;
    std::optional<std::string> accessibilityText;
    std::optional<std::string> imageClass;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    // The identifiers of a collection's items, in order.
    std::vector<std::string> itemIdentifiers;
};

// The entries of one locale's content data ({"contentData": [dictionaries]}), found under their
// custom identifier when they have one, else under their identifier. Entries are gathered from
// every dictionary, sub-dictionary, image list, collection and collection item; a later entry
// under a key already taken is ignored.
class ContentIndex {
public:
    // Fails when the text is no content-data document (the reason names the key path).
    static foundation::Result<ContentIndex, foundation::coding::CodingError> decode(std::string_view text);

    const ContentEntry* entry(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }

private:
    std::map<std::string, ContentEntry, std::less<>> entries_;
};

} // namespace vitrane::examples
