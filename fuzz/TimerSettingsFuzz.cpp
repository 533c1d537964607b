// The timer members of a package's settings and the reset countdown's payload, read from
// arbitrary JSON: whatever reads writes, reads again to equal settings (or an equal payload)
// and writes the same text again.
#include <boost/json.hpp>

#include "content/builder/TimerSettingsWriting.h"
#include "content/timers/ResetCountdownData.h"
#include "content/timers/TimerSettings.h"
#include "fuzz/FuzzSupport.h"
#include "platform/support/JSONParsing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vitrane::core::encodeTimerSettings;
    using vitrane::core::TimerSettings;
    const auto text = fuzz::text(data, size);
    fuzz::checkRoundTrip<vitrane::core::ResetCountdownData>(text);

    boost::json::error_code error;
    const auto json = platform::parseJSON(text, error, {}, 64);
    if (error || !json.is_object())
        return 0;
    const auto first = TimerSettings::decoded(json.get_object());
    if (first.isFailure())
        return 0;
    boost::json::object written;
    encodeTimerSettings(*first.value(), written);
    fuzz::check(written.size() == 4, "the four keys are written");
    const auto second = TimerSettings::decoded(written);
    fuzz::check(second.isSuccess(), "written settings read again");
    fuzz::check(*second.value() == *first.value(), "settings read again are equal");
    boost::json::object rewritten;
    encodeTimerSettings(*second.value(), rewritten);
    fuzz::check(rewritten == written, "writing again gives the same keys");
    return 0;
}
