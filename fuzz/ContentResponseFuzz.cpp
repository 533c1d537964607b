// A product-content answer: a JSON array of content responses. Whatever decodes encodes and
// decodes again to an equal answer, also with the entity tags the service stamps on responses;
// from the first writing on, the text reads and writes back unchanged. Every response's
// dictionaries list their entries.
#include <vector>

#include "content/backend/QVXContentResponse.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vitrane::core;
    using namespace foundation::coding;
    using Answer = std::vector<QVXContentResponse>;
    auto first = decode<Answer>(fuzz::text(data, size));
    if (first.isFailure())
        return 0;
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
    return 0;
}
