// Analytics log lines read back as records. Whatever decodes encodes, decodes again to an equal
// record and encodes again to the same text; its log line is one line that reads back equal,
// and every field can be searched.
//
// The same bytes also make attributes (NUL-separated name, value, name, value ...; names repeat,
// text need not be UTF-8) for both of the application's record writers: each gives the same
// single line of valid UTF-8, which the strict reader reads back with every text repaired, one
// value per name (the later), and which is written again unchanged.
#include <map>
#include <vector>

#include "app/logging/AppSystemEvent.h"
#include "fuzz/FuzzSupport.h"
#include "platform/support/UTF8.h"
#include "viewengine/analytics/ScovelUserEvent.h"

namespace {

void checkRecordWriters(std::string_view bytes)
{
    using vitrane::ui::ScovelUserEvent;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= bytes.size(); ++at) {
        if (at == bytes.size() || bytes[at] == '\0') {
            parts.emplace_back(bytes.substr(start, at - start));
            start = at + 1;
        }
    }
    std::vector<vitrane::ui::EventValue> values;
    std::map<std::string, std::string> later;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        values.push_back({parts[i], parts[i + 1], ""});
        later[parts[i]] = parts[i + 1];
    }
    const std::string name = parts.empty() ? std::string() : parts.back();

    ScovelUserEvent user("touchend", name, values);
    fuzz::check(user.eventAttributes == later, "a later value of a name replaces an earlier one");
    user.sessionID = name;
    vitrane::app::AppSystemEvent system;
    system.eventType = user.eventType;
    system.eventName = user.eventName;
    system.eventAttributes = user.eventAttributes;
    system.sessionID = user.sessionID;

    const auto userLine = vitrane::app::analyticsRecordLine(user);
    const auto systemLine = vitrane::app::analyticsRecordLine(system);
    fuzz::check(userLine && systemLine, "both writers write every record");
    fuzz::check(*userLine == *systemLine, "both writers write the same line");
    fuzz::check(platform::isValidUTF8(*userLine), "a record line is UTF-8");
    fuzz::check(userLine->find('\n') == std::string::npos, "a record line is one line");

    const auto read = foundation::coding::decode<ScovelUserEvent>(*userLine);
    fuzz::check(read.isSuccess(), "the strict reader reads a record line");
    const auto& record = read.value();
    fuzz::check(record.eventName == vitrane::app::repairedUTF8(name), "the name reads back repaired");
    fuzz::check(record.sessionID == record.eventName, "every text is repaired alike");
    fuzz::check(record.eventAttributes.size() <= later.size(), "repairing adds no attribute");
    for (const auto& [key, value] : later)
        fuzz::check(record.eventAttributes.contains(vitrane::app::repairedUTF8(key)), "every name reads back repaired");
    bool allValid = platform::isValidUTF8(name);
    for (const auto& [key, value] : later)
        allValid = allValid && platform::isValidUTF8(key) && platform::isValidUTF8(value);
    if (allValid)
        fuzz::check(record == user, "a record of UTF-8 text reads back equal");
    fuzz::check(vitrane::app::analyticsRecordLine(record) == userLine, "a line read back is written unchanged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vitrane::ui::ScovelUserEvent;
    checkRecordWriters(fuzz::text(data, size));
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
