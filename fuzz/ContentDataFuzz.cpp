// One locale's content document: the content file's reader gives what the coding table gives
// (the same value or the same error), read whole or in pieces; whatever decodes writes, reads
// back equal and writes the same text again; its index, searched and cleaned of dynamic entries,
// keeps only keys it had, and a copy's changed entry is the copy's alone.
#include "content/contentdata/ContentData.h"
#include "content/contentdata/ContentDataFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vitrane::core::ContentData;
    const auto text = fuzz::text(data, size);
    const auto read = vitrane::core::decodeContentData(text);
    const auto decoded = foundation::coding::decode<ContentData>(
        text, {.dates = foundation::coding::DateStrategy::iso8601});
    fuzz::check(read.isSuccess() == decoded.isSuccess(), "the file reader and the coding table agree on failing");
    if (read.isSuccess())
        fuzz::check(read.value() == decoded.value(), "the file reader reads what the coding table reads");
    else
        fuzz::check(read.error().description() == decoded.error().description(), "both fail with the same error");
    // Handed over in pieces, as a content file is read: a reading that ends reads the same.
    {
        vitrane::core::ContentDataStreamDecoder stream;
        const std::size_t pieceSize = 1 + (size ? data[0] % 61 : 0);
        bool writing = true;
        for (std::size_t at = 0; writing && at < text.size(); at += pieceSize)
            writing = stream.write(std::string_view(text).substr(at, pieceSize));
        if (const auto streamed = writing ? stream.finish() : std::nullopt) {
            fuzz::check(decoded.isSuccess(), "a text read in pieces decodes whole");
            fuzz::check(decoded.isSuccess() && *streamed == decoded.value(), "pieces read what the whole text reads");
        }
    }
    auto content = fuzz::checkRoundTrip<ContentData>(text);
    if (!content)
        return 0;
    for (const auto& dictionary : content->contentDataDictionaries)
        fuzz::check(content->dictionary(dictionary.identifier).has_value(), "a top-level dictionary is found");
    // Index entries are held with the dictionaries' but change apart: a copy's change is its own.
    if (!content->entriesByID.empty()) {
        const auto original = *content;
        auto changed = original;
        changed.entriesByID.at(original.entriesByID.begin()->first).title += "*";
        fuzz::check(original == *content && !(changed == original), "a changed copy leaves the content as it was");
    }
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
