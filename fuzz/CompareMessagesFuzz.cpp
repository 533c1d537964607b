// The back end's answers to the product components' requests (the self-checkout status) read
// from arbitrary bodies: whatever reads writes and reads back equal.
#include "content/productcomponents/SelfCheckoutStatus.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    fuzz::checkRoundTrip<vitrane::core::SelfCheckoutStatus>(text);
    return 0;
}
