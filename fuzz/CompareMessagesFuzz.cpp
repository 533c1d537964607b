// The product components' messages read from arbitrary bytes: the server's compare link and poll
// answers and self-checkout status (what reads writes back equal), and a compare notification's
// payload from JSON turned into user information (found only with the compare category and both
// texts in "push").
#include <optional>
#include <string>

#include <boost/json/parse.hpp>

#include "content/productcomponents/PersonalizedCompareRecords.h"
#include "content/productcomponents/SelfCheckoutStatus.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vitrane::core;
    const auto text = fuzz::text(data, size);
    fuzz::checkRoundTrip<CompareUrlResponse>(text);
    fuzz::checkRoundTrip<PersonalizedComparePollResponse>(text);
    fuzz::checkRoundTrip<SelfCheckoutStatus>(text);

    const auto info = userInfoFromJSON(text);
    if (!info)
        return 0;
    const auto payload = PersonalizedComparePayload::make(*info);
    // The payload exists exactly when the JSON's "push" object names the category and both texts.
    boost::system::error_code error;
    const auto json = boost::json::parse(boost::json::string_view(text.data(), text.size()), error);
    fuzz::check(!error && json.is_object(), "user information comes from a JSON object");
    const auto* push = json.get_object().if_contains("push");
    const auto textOf = [&](const char* key) -> std::optional<std::string> {
        if (!push || !push->is_object())
            return std::nullopt;
        const auto* value = push->get_object().if_contains(key);
        if (!value || !value->is_string())
            return std::nullopt;
        return std::string(value->get_string());
    };
    const auto category = textOf("category");
    const auto uuid = textOf("uuid");
    const auto device = textOf("customSubClassCode");
    const bool expected = category == "PERSONALIZED_COMPARE" && uuid && device;
    fuzz::check(payload.has_value() == expected, "a payload is found exactly for the compare category");
    if (payload)
        fuzz::check(payload->uuid == *uuid && payload->customSubClassCode == *device, "the payload holds the texts");
    return 0;
}
