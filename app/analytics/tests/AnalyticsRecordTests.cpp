// The record line both writers share, and the catalogue of the application's own events.
#include <gtest/gtest.h>

#include "app/analytics/AnalyticsAppEvent.h"
#include "app/logging/AppSystemEvent.h"
#include "foundation/coding/Coding.h"
#include "platform/support/UTF8.h"
#include "viewengine/analytics/ScovelUserEvent.h"

using vitrane::app::AnalyticsAppErrorKind;
using vitrane::app::AnalyticsAppEvent;
using vitrane::app::analyticsRecordLine;
using vitrane::app::AppSystemEvent;
using vitrane::ui::ScovelUserEvent;

namespace {

// The same record in both types, its fields set in reverse order.
template <typename Record> Record sampleRecord()
{
    Record record;
    record.timeZone = "Europe/Berlin";
    record.timestamp = 1'700'000'000'123;
    record.serialNumber = "C02";
    record.productType = "Orvek1_2";
    record.productName = "Orvek1_2";
    record.zudAddress = "AA:BB";
    record.isSimulator = false;
    record.sessionID = "S1";
    record.pageName = "default";
    record.packageVersion = "";
    record.packageName = "";
    record.packageId = "";
    record.storeNumber = "R1";
    record.locale = "";
    record.eventName = "SystemEvent";
    record.eventType = "SystemInfo";
    return record;
}

TEST(AnalyticsRecordTest, BothRecordTypesWriteTheSameCompactSortedLine)
{
    const std::string expected = R"({"eventAttributes":{},"eventName":"SystemEvent","eventType":"SystemInfo",)"
                                 R"("isSimulator":false,"locale":"","packageId":"","packageName":"",)"
                                 R"("packageVersion":"","pageName":"default","productName":"Orvek1_2",)"
                                 R"("productType":"Orvek1_2","serialNumber":"C02","sessionID":"S1",)"
                                 R"("storeNumber":"R1","timeZone":"Europe/Berlin","timestamp":1700000000123,)"
                                 R"("zudAddress":"AA:BB"})";
    EXPECT_EQ(analyticsRecordLine(sampleRecord<AppSystemEvent>()), expected);
    EXPECT_EQ(analyticsRecordLine(sampleRecord<ScovelUserEvent>()), expected);

    auto withAttributes = sampleRecord<AppSystemEvent>();
    withAttributes.eventAttributes = {{"z", "1"}, {"Info", "started"}};
    const auto line = analyticsRecordLine(withAttributes);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->starts_with(R"({"eventAttributes":{"Info":"started","z":"1"},)")) << *line;
}

TEST(AnalyticsRecordTest, TextThatIsNotUTF8IsRepairedAndRepairedNamesKeepOneValue)
{
    // Two names that differ only in broken bytes become one name; the D3 reader would otherwise
    // meet the same key twice in one object.
    auto record = sampleRecord<ScovelUserEvent>();
    record.eventAttributes = {{"a\xFE", "first"}, {"a\xFF", "second\xC3"}, {"ok", "fine"}};
    record.eventName = "bad\x80name";
    const auto line = analyticsRecordLine(record);
    ASSERT_TRUE(line);
    EXPECT_TRUE(platform::isValidUTF8(*line));
    EXPECT_EQ(line->find('\n'), std::string::npos);
    EXPECT_EQ(line->find(R"("a\uFFFD")"), std::string::npos);

    const auto read = foundation::coding::decode<ScovelUserEvent>(*line);
    ASSERT_TRUE(read.isSuccess()) << *line;
    EXPECT_EQ(read.value().eventName, "bad\uFFFDname");
    EXPECT_EQ(read.value().eventAttributes,
        (std::map<std::string, std::string>{{"a\uFFFD", "second\uFFFD"}, {"ok", "fine"}}));
    // The same record as the system-event type gives the same line.
    auto system = sampleRecord<AppSystemEvent>();
    system.eventType = record.eventType;
    system.eventName = record.eventName;
    system.eventAttributes = record.eventAttributes;
    EXPECT_EQ(analyticsRecordLine(system), line);
    // One key per name in the line itself.
    std::size_t occurrences = 0;
    for (auto at = line->find("\"a\xEF\xBF\xBD\""); at != std::string::npos;
         at = line->find("\"a\xEF\xBF\xBD\"", at + 1))
        ++occurrences;
    EXPECT_EQ(occurrences, 1u);
}

TEST(AnalyticsAppEventTest, CatalogueGivesTypeNameAndWholeSecondAttributes)
{
    struct Row {
        AnalyticsAppEvent event;
        const char* type;
        const char* name;
        std::vector<std::pair<std::string, std::string>> attributes;
    };
    using Case = AnalyticsAppEvent::Case;
    const std::vector<Row> rows{
        {AnalyticsAppEvent::sessionEnd(59), "touchend", "session-end", {{"sessionDuration", "59"}}},
        {AnalyticsAppEvent::exitAttractLoop(12.9), "touchend", "exit-attract-loop", {{"attractLoopDuration", "12"}}},
        {AnalyticsAppEvent::visibleResetTimerInterrupted(7.0), "touchend", "visible-reset-timer-interrupted",
            {{"visibleResetTimerRemainingDuration", "7"}}},
        {AnalyticsAppEvent::appCrashed("hang"), "app-crashed", "app-crashed", {{"classification", "hang"}}},
        {AnalyticsAppEvent::appError(AnalyticsAppErrorKind::fetchPlano), "app-error", "AppError",
            {{"AppError", "fetch plano error"}}},
        {AnalyticsAppEvent::appError(AnalyticsAppErrorKind::storeNotFound), "app-error", "AppError",
            {{"AppError", "store not found"}}},
        {AnalyticsAppEvent(Case::sessionStart), "touchend", "session-start", {}},
        {AnalyticsAppEvent(Case::quitApp), "app-lifecycle", "quit-app", {}},
        {AnalyticsAppEvent(Case::isFirstLaunch), "app-lifecycle", "isFirstLaunch", {}},
        {AnalyticsAppEvent(Case::windowClosed), "touchend", "window-closed", {}},
        {AnalyticsAppEvent(Case::windowZoomed), "touchend", "window-zoomed", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.event.eventType(), row.type);
        EXPECT_EQ(row.event.eventName(), row.name);
        std::vector<std::pair<std::string, std::string>> attributes;
        for (const auto& value : row.event.eventAttributes()) {
            EXPECT_TRUE(value.bindingIdentifier.empty());
            attributes.emplace_back(value.name, value.value);
        }
        EXPECT_EQ(attributes, row.attributes);
    }
    EXPECT_EQ(vitrane::app::text(AnalyticsAppErrorKind::logsUpload), "logs upload error");
    EXPECT_EQ(vitrane::app::text(AnalyticsAppErrorKind::packageDownload), "package download error");
}

} // namespace
