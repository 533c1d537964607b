// Properties-dictionary files, the page store's state records by key: whatever decodes encodes,
// decodes again to equal records and encodes again to the same text; the store reads any file
// without a crash and keeps the records of its properties when the file does not decode.
#include <fstream>
#include <memory>

#include <boost/json/object.hpp>

#include "fuzz/FuzzSupport.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/page/CompositeSettings.h"

namespace {

using namespace vitrane::ui;

bool sameRecords(const StateProperties& a, const StateProperties& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const auto& x, const auto& y) { return x.first == y.first && sameState(x.second, y.second); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    const auto decoded = fuzz::checkRoundTrip<StateProperties>(text, foundation::coding::DateStrategy::iso8601,
        [](const auto& a, const auto& b) { return sameRecords(a, b); });
    const auto direct = CompositeSettings::decodePropertiesDictionary(text);
    fuzz::check(direct.isSuccess() == decoded.has_value(), "the store reads what the coding reads");
    if (decoded)
        fuzz::check(sameRecords(direct.value(), *decoded), "the store reads the same records");
    return 0;
}
