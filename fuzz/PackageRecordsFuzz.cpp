// The small records of a package: assets, device types, attract-loop choices, products and lists
// of them, and the version record of what the program saves. Whatever decodes encodes, decodes
// again to an equal record (assets, which have no equality, to the same text) and encodes again to
// the same text. A status text reads as a status only when it is that status's raw text.
#include <vector>

#include "content/package/Asset.h"
#include "content/package/AttractLoop.h"
#include "content/package/DeviceType.h"
#include "content/package/PackageStatus.h"
#include "content/package/Product.h"
#include "content/support/AppVersionInfo.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vitrane::core;
    const auto text = fuzz::text(data, size);
    const auto sameText = [](const auto&, const auto&) { return true; };
    (void)fuzz::checkRoundTrip<std::vector<Asset>>(text, foundation::coding::DateStrategy::iso8601, sameText);
    (void)fuzz::checkRoundTrip<std::vector<DeviceType>>(text);
    (void)fuzz::checkRoundTrip<AttractLoop>(text);
    (void)fuzz::checkRoundTrip<std::vector<AttractLoop>>(text);
    if (const auto product = fuzz::checkRoundTrip<Product>(text))
        fuzz::check(product->fullCustomPPNCode().size() <= product->customClassCode.size()
                    + product->customSubClassCode.size() + product->customPPNCode.size() + 2,
            "the full code is the codes and their dots");
    (void)fuzz::checkRoundTrip<std::vector<Product>>(text);
    (void)fuzz::checkRoundTrip<AppVersionInfo>(text);
    if (const auto status = packageStatusFromRawValue(text)) {
        fuzz::check(rawValue(*status) == text, "a status reads only from its raw text");
        (void)displayName(*status);
    }
    return 0;
}
