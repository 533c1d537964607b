// A package's settings and its builder canvas settings from arbitrary bytes: whatever reads is
// written, reads again to equal settings and writes the same text again.
#include <memory>
#include <string>

#include "content/files/JSONCoding.h"
#include "content/package/PackageSettings.h"
#include "content/package/PreviewCanvasSettings.h"
#include "fuzz/FuzzSupport.h"

namespace {

template <typename T> void checkSettingsRoundTrip(std::string_view text)
{
    const auto first = vitrane::core::decodeJSON<std::shared_ptr<T>>(text);
    if (first.isFailure())
        return;
    const auto written = vitrane::core::encodeJSON(*first.value());
    fuzz::check(written.isSuccess(), "what reads is written");
    const auto second = vitrane::core::decodeJSON<std::shared_ptr<T>>(written.value());
    fuzz::check(second.isSuccess(), "written settings read again");
    fuzz::check(*second.value() == *first.value(), "settings read again are equal");
    const auto rewritten = vitrane::core::encodeJSON(*second.value());
    fuzz::check(rewritten.isSuccess() && rewritten.value() == written.value(), "writing again gives the same text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    checkSettingsRoundTrip<vitrane::core::PackageSettings>(text);
    checkSettingsRoundTrip<vitrane::core::PreviewCanvasSettings>(text);
    return 0;
}
