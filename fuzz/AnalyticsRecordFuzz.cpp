// Analytics log lines read back as records. Whatever decodes encodes, decodes again to an equal
// record and encodes again to the same text; its log line is one line that reads back equal,
// and every field can be searched.
#include "fuzz/FuzzSupport.h"
#include "viewengine/analytics/ScovelUserEvent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vitrane::ui::ScovelUserEvent;
    const auto record = fuzz::checkRoundTrip<ScovelUserEvent>(fuzz::text(data, size));
    if (!record)
        return 0;
    const auto line = record->logLine();
    fuzz::check(line.find('\n') == std::string::npos, "a log line is one line");
    const auto again = foundation::coding::decode<ScovelUserEvent>(line);
    fuzz::check(again.isSuccess() && again.value() == *record, "a log line reads back equal");
    fuzz::check(again.value().hashValue() == record->hashValue(), "equal records hash alike");
    for (const auto key : ScovelUserEvent::propertyNames()) {
        fuzz::check(record->matches("", key), "an empty text matches");
        (void)record->matches(record->eventType, key);
    }
    return 0;
}
