// Store finder records read from arbitrary JSON: a store (and an install record, kept as JSON
// in the defaults store) that reads writes, reads again to an equal record and writes the same
// text again.
#include "fuzz/FuzzSupport.h"
#include "storefinder/autostore/Store.h"
#include "storefinder/core/AppInstallInformationManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    fuzz::checkRoundTrip<vendrel::autostore::Store>(text);
    fuzz::checkRoundTrip<vendrel::AppInstallInformationManager::AppInstallDetails>(
        text, foundation::coding::DateStrategy::secondsSinceReferenceDate);
    return 0;
}
