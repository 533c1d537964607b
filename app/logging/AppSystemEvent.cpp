#include "app/logging/AppSystemEvent.h"

#include "foundation/coding/Coding.h"
#include "viewengine/analytics/AnalyticsRecordCoding.h"
#include "foundation/extensions/Characters.h"
#include "platform/support/UTF8.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/analytics/ScovelUserEvent.h"

namespace vitrane::app {

static_assert(vitrane::ui::AnalyticsEvent<AppSystemEvent>);

namespace {

void repair(std::string& text)
{
    if (!platform::isValidUTF8(text))
        text = repairedUTF8(text);
}

// Both record types have the same seventeen fields under the same names.
template <typename Record> std::optional<std::string> recordLine(Record record)
{
    for (auto* text : {&record.eventType, &record.eventName, &record.locale, &record.storeNumber, &record.packageId,
             &record.packageName, &record.packageVersion, &record.pageName, &record.sessionID, &record.zudAddress,
             &record.productName, &record.productType, &record.serialNumber, &record.timeZone})
        repair(*text);
    bool attributesValid = true;
    for (const auto& [name, value] : record.eventAttributes)
        attributesValid = attributesValid && platform::isValidUTF8(name) && platform::isValidUTF8(value);
    if (!attributesValid) {
        // Repaired separately, two names could be written as one key twice.
        std::map<std::string, std::string> repaired;
        for (const auto& [name, value] : record.eventAttributes)
            repaired[repairedUTF8(name)] = repairedUTF8(value);
        record.eventAttributes = std::move(repaired);
    }
    auto written = foundation::coding::encode(record, {.sortedKeys = true});
    if (!written.isSuccess())
        return std::nullopt;
    return std::move(written.value());
}

} // namespace

std::string repairedUTF8(std::string_view text)
{
    std::string repaired;
    repaired.reserve(text.size());
    for (const char32_t scalar : foundation::scalars(text))
        foundation::appendUTF8(repaired, scalar);
    return repaired;
}

std::optional<std::string> analyticsRecordLine(const AppSystemEvent& record)
{
    return recordLine(record);
}

std::optional<std::string> analyticsRecordLine(const vitrane::ui::ScovelUserEvent& record)
{
    return recordLine(record);
}

const foundation::coding::RecordCoding<AppSystemEvent>& AppSystemEvent::coding()
{
    static const auto table = vitrane::ui::analyticsRecordCoding<AppSystemEvent>();
    return table;
}

} // namespace vitrane::app
