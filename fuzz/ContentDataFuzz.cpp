// One locale's content document: whatever decodes writes, reads back equal and writes the same
// text again; its index, searched and cleaned of dynamic entries, keeps only keys it had.
#include "content/contentdata/ContentData.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vitrane::core::ContentData;
    auto content = fuzz::checkRoundTrip<ContentData>(fuzz::text(data, size));
    if (!content)
        return 0;
    for (const auto& dictionary : content->contentDataDictionaries)
        fuzz::check(content->dictionary(dictionary.identifier).has_value(), "a top-level dictionary is found");
    const auto keys = content->entriesByID.size();
    content->removeDynamicEntries();
    fuzz::check(content->entriesByID.size() <= keys, "removing dynamic entries adds no key");
    for (const auto& [key, entry] : content->entriesByID)
        fuzz::check(!entry.dynamic, "no dynamic entry is left in the index");
    if (!content->contentDataDictionaries.empty()) {
        const auto local = content->contentDataDictionaries.front();
        content->removeLocalData(local);
        content->addLocalData(local);
        fuzz::check(content->contentDataDictionaries.back() == local, "added local data comes last");
    }
    return 0;
}
