#include "viewengine/analytics/ScovelUserEvent.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "foundation/coding/Coding.h"
#include "viewengine/analytics/AnalyticsRecordCoding.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

static_assert(AnalyticsEvent<ScovelUserEvent>);

namespace {

icu::UnicodeString foldedText(std::string_view text)
{
    const auto language = std::string_view(icu::Locale::getDefault().getLanguage());
    const auto options = (language == "tr" || language == "az") ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    unicode.foldCase(options);
    return unicode;
}

} // namespace

// The fields are the base's, so they are set here rather than initialised.
ScovelUserEvent::ScovelUserEvent(std::string eventType, std::string eventName, const std::vector<EventValue>& values)
{
    this->eventType = std::move(eventType);
    this->eventName = std::move(eventName);
    for (const auto& value : values)
        eventAttributes[value.name] = value.value;
}

ScovelUserEvent::ScovelUserEvent(
    std::string eventType, std::string eventName, std::map<std::string, std::string> eventAttributes)
{
    this->eventType = std::move(eventType);
    this->eventName = std::move(eventName);
    this->eventAttributes = std::move(eventAttributes);
}

const std::array<std::string_view, 17>& ScovelUserEvent::propertyNames()
{
    static constexpr std::array<std::string_view, 17> names{"eventType", "eventName", "eventAttributes", "locale",
        "storeNumber", "packageId", "packageName", "packageVersion", "pageName", "sessionID", "isSimulator",
        "zudAddress", "productName", "productType", "serialNumber", "timestamp", "timeZone"};
    return names;
}

std::optional<ScovelUserEvent::FieldValue> ScovelUserEvent::operator[](std::string_view key) const
{
    const std::array<const std::string*, 17> texts{&eventType, &eventName, nullptr, &locale, &storeNumber, &packageId,
        &packageName, &packageVersion, &pageName, &sessionID, nullptr, &zudAddress, &productName, &productType,
        &serialNumber, nullptr, &timeZone};
    const auto& names = propertyNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != key)
            continue;
        if (texts[i])
            return FieldValue(*texts[i]);
        if (key == "eventAttributes")
            return FieldValue(eventAttributes);
        if (key == "isSimulator")
            return FieldValue(isSimulator);
        return FieldValue(timestamp);
    }
    return std::nullopt;
}

bool ScovelUserEvent::matches(std::string_view text, std::string_view key) const
{
    if (key.empty() || text.empty())
        return true;
    const auto field = (*this)[key];
    if (!field)
        return false;
    std::string searched;
    if (const auto* value = std::get_if<std::string>(&*field)) {
        searched = *value;
    } else if (const auto* attributes = std::get_if<std::map<std::string, std::string>>(&*field)) {
        for (auto entry = attributes->begin(); entry != attributes->end(); ++entry)
            searched += (entry == attributes->begin() ? "" : ",") + entry->second;
    } else {
        return false;
    }
    return foldedText(searched).indexOf(foldedText(text)) >= 0;
}

std::string ScovelUserEvent::logLine() const
{
    // Every field is text, a flag or an integer: writing cannot fail.
    auto written = foundation::coding::encode(*this, {.sortedKeys = true});
    return written.isSuccess() ? std::move(written.value()) : std::string();
}

std::size_t ScovelUserEvent::hashValue() const
{
    return hashOf(eventType, eventName, eventAttributes, locale, storeNumber, packageId, packageName, packageVersion,
        pageName, sessionID, isSimulator, zudAddress, productName, productType, serialNumber, timestamp, timeZone);
}

const foundation::coding::RecordCoding<ScovelUserEvent>& ScovelUserEvent::coding()
{
    static const auto table = vitrane::ui::analyticsRecordCoding<ScovelUserEvent>();
    return table;
}

} // namespace vitrane::ui
