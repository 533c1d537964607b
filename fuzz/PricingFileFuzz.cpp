// The prices' outside input (the first byte picks): '0' a saved "pricing.json", '1' the server's
// price answer. What decodes is written in the file's form and reads back equal.
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/updates/PricingData.h"
#include "foundation/coding/Coding.h"
#include "fuzz/FuzzSupport.h"

namespace {

using vitrane::app::PricingData;

void checkFileRoundTrip(const PricingData& data)
{
    const auto text = data.fileText();
    fuzz::check(text.isSuccess(), "decoded prices encode");
    const auto again = PricingData::fromFileText(text.value());
    fuzz::check(again.isSuccess(), "the written file reads");
    fuzz::check(again.value() == data, "the written file reads back equal");
}

void pricingFile(std::string_view text)
{
    const auto data = PricingData::fromFileText(text);
    if (data.isSuccess())
        checkFileRoundTrip(data.value());
}

void priceAnswer(std::string_view text)
{
    // As the answer is read: a plain decoder.
    auto answer = foundation::coding::decode<std::vector<vitrane::core::QVXContentResponse>>(text);
    if (answer.isFailure())
        return;
    PricingData data;
    data.request.packageId = "0F3C5D2E-8B1A-4C6D-9E7F-A1B2C3D4E5F6";
    data.request.accessories = {"B", "A", "A"};
    data.response = std::move(answer.value());
    checkFileRoundTrip(data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == '0')
        pricingFile(rest);
    else if (data[0] == '1')
        priceAnswer(rest);
    return 0;
}
