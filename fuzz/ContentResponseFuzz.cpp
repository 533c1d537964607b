// A product-content answer: a JSON array of content responses. Whatever decodes encodes and
// decodes again to an equal answer, also with the entity tags the service stamps on responses;
// from the first writing on, the text reads and writes back unchanged. Every response's
// dictionaries list their entries. The same text is also read as the package folder's stored
// "data.json" (exactly the answer), and as the binding browser's country list and product list,
// which write and read back to the same text.
#include <vector>

#include "content/backend/QVXContentResponse.h"
#include "content/builder/StoredContent.h"
#include "content/dataservices/DataBrowserRecords.h"
#include "foundation/coding/Decoder.h"
#include "fuzz/FuzzSupport.h"

namespace {

// A record that reads writes a text that reads back and writes the same text again.
template <typename T> void checkBrowserRecord(std::string_view text)
{
    using namespace foundation::coding;
    const auto first = decode<T>(text);
    if (first.isFailure())
        return;
    const auto written = encode(first.value());
    if (written.isFailure() && written.error().debugDescription.find("nested deeper") != std::string::npos)
        return;
    fuzz::check(written.isSuccess(), "a decoded browser record encodes");
    const auto second = decode<T>(written.value());
    fuzz::check(second.isSuccess(), "an encoded browser record decodes");
    fuzz::check(encode(second.value()).value() == written.value(), "a browser record reads back the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vitrane::core;
    using namespace foundation::coding;
    using Answer = std::vector<QVXContentResponse>;
    checkBrowserRecord<std::vector<DataBrowserCountry>>(fuzz::text(data, size));
    checkBrowserRecord<DataBrowserProducts>(fuzz::text(data, size));
    checkBrowserRecord<std::vector<DataBrowserProducts::ProductType>>(fuzz::text(data, size));
    auto first = decode<Answer>(fuzz::text(data, size));
    // The stored form is read as the answer is.
    const auto stored = decodeStoredContent(fuzz::text(data, size), DecodeOptions{});
    fuzz::check(stored.isSuccess() == first.isSuccess(), "a stored answer reads as the answer does");
    if (first.isFailure())
        return 0;
    fuzz::check(stored.value() == first.value(), "a stored answer reads equal to the answer");
    // The entity tag is never written; a stamped response still reads back equal.
    for (std::size_t i = 0; i < first.value().size(); ++i)
        first.value()[i].eTag = std::string(i % 3, '"');
    const auto written = encode(first.value());
    if (written.isFailure() && written.error().debugDescription.find("nested deeper") != std::string::npos)
        return 0;
    fuzz::check(written.isSuccess(), "a decoded answer encodes");
    const auto second = decode<Answer>(written.value());
    fuzz::check(second.isSuccess(), "an encoded answer decodes");
    fuzz::check(second.value().size() == first.value().size(), "as many responses");
    for (std::size_t i = 0; i < first.value().size(); ++i) {
        const auto& expected = first.value()[i];
        fuzz::check(second.value()[i] == expected, "decode, encode, decode gives an equal response");
        for (const auto& dictionary : expected.products)
            (void)dictionary.allEntries();
    }
    const auto rewritten = encode(second.value());
    fuzz::check(rewritten.isSuccess(), "a read-back answer encodes");
    const auto third = decode<Answer>(rewritten.value());
    fuzz::check(third.isSuccess() && third.value() == second.value(), "a written answer reads back equal");
    fuzz::check(encode(third.value()).value() == rewritten.value(), "encoding again gives the same text");
    // What a package keeps as "data.json" reads back as what was kept.
    const auto reread = decodeStoredContent(rewritten.value(), DecodeOptions{});
    fuzz::check(reread.isSuccess() && reread.value() == second.value(), "a stored answer reads back equal");
    return 0;
}
