// The small records of a package: assets, device types, attract-loop choices, products, font
// overrides, allowed orientations, web bundle manifests and lists of them, and the version record
// of what the program saves. Whatever decodes encodes, decodes again to an equal record (assets,
// which have no equality, to the same text) and encodes again to the same text. A status text
// reads as a status only when it is that status's raw text.
#include <algorithm>
#include <memory>
#include <vector>

#include "content/package/AllowedOrientationCoder.h"
#include "content/package/Asset.h"
#include "content/package/AttractLoop.h"
#include "content/package/CustomFontModel.h"
#include "content/model/DeviceType.h"
#include "content/model/PackageStatus.h"
#include "content/model/Product.h"
#include "content/package/VitraneWebBundle.h"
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
    // Countries are equal by their codes; a font override must come back with every field.
    const auto sameFont = [](const std::shared_ptr<CustomFontModel>& a, const std::shared_ptr<CustomFontModel>& b) {
        const auto& x = a->country();
        const auto& y = b->country();
        return *a == *b && x.countryName == y.countryName && x.locales == y.locales
            && x.defaultLocale == y.defaultLocale;
    };
    if (const auto font = fuzz::checkRoundTrip<std::shared_ptr<CustomFontModel>>(
            text, foundation::coding::DateStrategy::iso8601, sameFont))
        fuzz::check((*font)->customFontFamilyName().has_value() != ((*font)->fontFamilyName() == "System"),
            "only the family \"System\" is no override");
    (void)fuzz::checkRoundTrip<std::vector<std::shared_ptr<CustomFontModel>>>(
        text, foundation::coding::DateStrategy::iso8601, [&](const auto& a, const auto& b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameFont);
        });
    if (const auto orientation = fuzz::checkRoundTrip<AllowedOrientation>(text)) {
        auto set = *orientation;
        const bool had = set.contains(AllowedOrientation::portrait);
        fuzz::check(set.insert(AllowedOrientation::portrait).first != had, "inserting tells whether it was there");
        fuzz::check(set.remove(AllowedOrientation::portrait).has_value(), "an inserted member is removed");
        fuzz::check(set == orientation->subtracting(AllowedOrientation::portrait), "only that bit changed");
    }
    if (const auto bundle = fuzz::checkRoundTrip<VitraneWebBundle>(text))
        fuzz::check(std::hash<VitraneWebBundle>{}(*bundle) == std::hash<VitraneWebBundle>{}(VitraneWebBundle(*bundle)),
            "equal bundles hash alike");
    (void)fuzz::checkRoundTrip<VitraneWebBundle::Route>(text);
    (void)fuzz::checkRoundTrip<AppVersionInfo>(text);
    if (const auto status = packageStatusFromRawValue(text)) {
        fuzz::check(rawValue(*status) == text, "a status reads only from its raw text");
        (void)displayName(*status);
    }
    return 0;
}
