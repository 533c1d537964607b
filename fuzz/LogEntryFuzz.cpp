// Log entries in their JSON form: whatever decodes encodes, and decodes and
// encodes again to the same text.
#include "foundation/logging/EntryCoding.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace foundation::logging;
    const auto entry = decodeEntry(fuzz::text(data, size));
    if (entry.isFailure())
        return 0;
    const auto written = encodeEntry(*entry.value());
    fuzz::check(written.isSuccess(), "a decoded entry encodes");
    const auto again = decodeEntry(written.value());
    fuzz::check(again.isSuccess(), "an encoded entry decodes");
    fuzz::check(again.value()->message() == entry.value()->message(), "the message reads back");
    const auto rewritten = encodeEntry(*again.value());
    fuzz::check(rewritten.isSuccess() && rewritten.value() == written.value(), "encoding again gives the same text");
    return 0;
}
