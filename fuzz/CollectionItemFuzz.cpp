// A binding identifier against the collection-item lookup: an answer names the entry's own
// collection, an item number of ASCII digits that fits 64 bits and the rest as title; asking
// again gives the same answer.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include "content/backend/CollectionItemLookup.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vitrane::core::EnvironmentContentEntry;
    const std::string identifier(fuzz::text(data, size));
    const EnvironmentContentEntry entries[] = {
        EnvironmentContentEntry::publishedCollection("offers"),
        EnvironmentContentEntry::publishedString("offers"),
        {EnvironmentContentEntry::Case::legalDisclaimers, {}},
        {EnvironmentContentEntry::Case::syncedAccessories, {}},
    };
    for (const auto& entry : entries) {
        const auto reference = vitrane::core::collectionItemValue(identifier, entry);
        fuzz::check(vitrane::core::collectionItemValue(identifier, entry) == reference, "the answer is kept");
        if (!reference)
            continue;
        const std::string prefix = entry.identifier() + ".collectionItem";
        fuzz::check(identifier.starts_with(prefix), "an answer names the entry's collection");
        const auto digitsEnd = identifier.find_first_not_of("0123456789", prefix.size());
        fuzz::check(digitsEnd != std::string::npos && digitsEnd > prefix.size() && identifier[digitsEnd] == '.',
            "the item number is ASCII digits followed by a dot");
        std::int64_t number = 0;
        const auto parsed = std::from_chars(identifier.data() + prefix.size(), identifier.data() + digitsEnd, number);
        fuzz::check(parsed.ec == std::errc() && reference->index == number - 1, "the index is the number less one");
        const bool ascii = std::all_of(identifier.begin(), identifier.end(), [](char c) { return c > 0; });
        fuzz::check(!ascii || reference->title == identifier.substr(digitsEnd + 1), "the title is the rest");
    }
    return 0;
}
