// TamselKit's sink: its lines on the root logger, its events and errors as one JSON line each on
// the "events" logger, from any thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <regex>
#include <thread>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <tamselkit/TMKDevice.h>

#include "app/analytics/tests/AnalyticsTestSupport.h"
#include "app/logging/ExtensionLogger.h"
#include "app/session/Session.h"
#include "app/session/SystemInformation.h"
#include "app/session/UserEventsSession.h"
#include "foundation/logging/Configuration.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/MutexPolicy.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "testsupport/TempFolder.h"
#include "testsupport/logging/LogRecorder.h"

namespace {

using foundation::logging::Level;
using foundation::logging::LogName;
using vitrane::app::ExtensionLogger;
using vitrane::app::ExtensionLoggerSnapshot;
namespace json = boost::json;

// A log manager of its own with a root and an "events" logger kept in memory.
class ExtensionLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace foundation::logging;
        logs_->updateLogger(LogName::root(), Configuration::make(Level::trace, {root_}),
            MutexPolicy::lock(std::make_shared<std::mutex>()));
        logs_->updateLogger(LogName(".events"), Configuration::make(Level::info, {events_}),
            MutexPolicy::lock(std::make_shared<std::mutex>()));
    }

    std::shared_ptr<ExtensionLogger> makeSink(ExtensionLoggerSnapshot snapshot = {"S-1", std::nullopt},
        std::shared_ptr<foundation::logging::LogManager> logs = nullptr)
    {
        ExtensionLogger::Settings settings;
        settings.logManager = logs ? std::move(logs) : logs_;
        // The session belongs to the main thread: it is never read from TamselKit's threads.
        settings.snapshot = [snapshot] {
            EXPECT_TRUE(platform::DispatchQueue::isMainThread());
            return snapshot;
        };
        settings.device = [] { return ExtensionLogger::DeviceFacts{"SER1", "Model_1", "Model_1"}; };
        return ExtensionLogger::make(std::move(settings));
    }

    std::vector<std::string> eventLines() const
    {
        std::vector<std::string> lines;
        for (const auto& entry : events_->currentEntries())
            lines.push_back(entry->message());
        return lines;
    }
    // The only event line, parsed.
    json::object onlyEvent() const
    {
        const auto lines = eventLines();
        EXPECT_EQ(lines.size(), 1u);
        if (lines.size() != 1)
            return {};
        return json::parse(lines.front()).as_object();
    }

    std::shared_ptr<foundation::logging::LogManager> logs_ = foundation::logging::LogManager::make();
    std::shared_ptr<foundation::logging::EntryListAppender> root_
        = std::make_shared<foundation::logging::EntryListAppender>();
    std::shared_ptr<foundation::logging::EntryListAppender> events_
        = std::make_shared<foundation::logging::EntryListAppender>();
    platform::ManualClock clock_{platform::ManualClock::WallTime(std::chrono::seconds(1'777'886'100))};
    platform::ScopedClock scopedClock_{clock_};
};

TEST_F(ExtensionLoggerTest, SeveritiesMapOntoLevelsWithTheGivenOrigin)
{
    const auto sink = makeSink();
    const std::vector<std::pair<std::int64_t, Level>> table{{0, Level::verbose}, {1, Level::trace}, {2, Level::debug},
        {3, Level::info}, {4, Level::warning}, {5, Level::error}, {7, Level::verbose}, {-1, Level::verbose}};
    for (const auto& [severity, level] : table)
        sink->logWithSeverity(
            severity, "line " + std::to_string(severity), "save(_:)", "SecretStore.cpp", 40 + severity);
    const auto entries = root_->currentEntries();
    ASSERT_EQ(entries.size(), table.size());
    for (std::size_t index = 0; index < table.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(entries[index]->message(), "line " + std::to_string(table[index].first));
        EXPECT_EQ(entries[index]->context().level, table[index].second);
        EXPECT_EQ(entries[index]->context().file, "SecretStore");
        EXPECT_EQ(entries[index]->context().function, "save(_:)");
        EXPECT_EQ(entries[index]->context().line, 40 + table[index].first);
    }
    EXPECT_TRUE(eventLines().empty());
}

TEST_F(ExtensionLoggerTest, EventLineCarriesTheWrapperAndTheInnerMembers)
{
    const auto sink = makeSink({"S-1", "R456"});
    sink->logEventWithType(2, "ping", tamselkit::Attributes{{"latitude", 1.5}, {"colour", std::string("red")}});
    const auto line = onlyEvent();
    ASSERT_EQ(line.size(), 1u);
    const auto& inner = line.at("HealthEvent").as_object();
    EXPECT_EQ(inner.at("eventName"), "ping");
    EXPECT_EQ(inner.at("isSimulator"), false);
    EXPECT_EQ(inner.at("eventAttributes"), (json::object{{"colour", "red"}}));
    EXPECT_EQ(inner.at("sessionID"), "S-1");
    EXPECT_EQ(inner.at("storeNumber"), "R456");
    EXPECT_EQ(inner.at("timestamp"), "2026-05-04T09:15:00Z");
    EXPECT_EQ(inner.at("serialNumber"), "SER1");
    EXPECT_EQ(inner.at("productName"), "Model_1");
    EXPECT_EQ(inner.at("productType"), "Model_1");
    EXPECT_EQ(inner.size(), 9u);
    EXPECT_EQ(events_->currentEntries().front()->context().level, Level::info);
}

// Without facts of the test's own the sink names the device as its requests do: a computer that
// states no serial number of its own has the one its deployment gives it.
TEST_F(ExtensionLoggerTest, TheSystemsEventsNameTheDeploymentsSerialNumberWhenTheComputerStatesNone)
{
    const testsupport::TempFolder deployment("extension-logger-deployment");
    std::ofstream(deployment.path() / "serial-number") << "DEPLOYED-0043\n";
    ::setenv("VITRANE_DEPLOYMENT_DIR", deployment.path().c_str(), 1);
    ExtensionLogger::Settings settings;
    settings.logManager = logs_;
    settings.snapshot = [] { return ExtensionLoggerSnapshot{"S-1", std::nullopt}; };
    ExtensionLogger::make(std::move(settings))->logEventWithType(2, "ping", std::nullopt);
    ::unsetenv("VITRANE_DEPLOYMENT_DIR");

    const auto own = tamselkit::TMKDevice::serialNumber();
    const auto inner = onlyEvent().at("HealthEvent").as_object();
    EXPECT_EQ(inner.at("serialNumber").as_string(), own.empty() || own == "UNKNOWN" ? "DEPLOYED-0043" : own);
}

TEST_F(ExtensionLoggerTest, AttributesLessTheExcludedKeysAndTypesOutsideTheTable)
{
    struct Row {
        const char* name;
        std::int64_t type;
        std::optional<tamselkit::Attributes> attributes;
        const char* wrapper; // null: nothing written
        std::optional<json::object> expected; // null: no "eventAttributes" member
    };
    const std::vector<Row> table{
        {"all excluded", 0,
            tamselkit::Attributes{{"zudAddress", std::string("aa")}, {"longitude", 2.0}, {"wifiSSID", std::string("n")},
                {"ipAddress", std::string("1.2.3.4")}},
            "UserEvent", json::object{}},
        {"none given", 1, std::nullopt, "SystemEvent", std::nullopt},
        {"kinds kept", 3, tamselkit::Attributes{{"n", std::int64_t(7)}, {"ok", true}}, "TirrowEvent",
            json::object{{"n", 7}, {"ok", true}}},
        {"type 4", 4, tamselkit::Attributes{{"a", std::string("b")}}, nullptr, std::nullopt},
        {"type -1", -1, std::nullopt, nullptr, std::nullopt},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto sink = makeSink();
        const auto before = eventLines().size();
        sink->logEventWithType(row.type, "e", row.attributes);
        const auto lines = eventLines();
        if (!row.wrapper) {
            EXPECT_EQ(lines.size(), before);
            continue;
        }
        ASSERT_EQ(lines.size(), before + 1);
        const auto inner = json::parse(lines.back()).at(row.wrapper).as_object();
        if (row.expected)
            EXPECT_EQ(inner.at("eventAttributes"), *row.expected);
        else
            EXPECT_FALSE(inner.contains("eventAttributes"));
    }

    // No "events" logger: nothing.
    const auto rootOnly = foundation::logging::LogManager::make();
    rootOnly->updateLogger(LogName::root(), foundation::logging::Configuration::make(Level::trace, {root_}),
        foundation::logging::MutexPolicy::lock(std::make_shared<std::mutex>()));
    makeSink({}, rootOnly)->logEventWithType(0, "lost", std::nullopt);
    EXPECT_EQ(eventLines().size(), 3u);
    EXPECT_EQ(rootOnly->loggerNames().size(), 1u);
}

TEST_F(ExtensionLoggerTest, ErrorsAreSystemErrorEventsWithTheWholeData)
{
    const auto sink = makeSink();
    sink->logErrorWithCode(42, std::nullopt);
    sink->logErrorWithCode(-9, tamselkit::Attributes{{"domain", std::string("keychain")}, {"latitude", 3.5}});
    const auto lines = eventLines();
    ASSERT_EQ(lines.size(), 2u);
    const auto first = json::parse(lines[0]).at("SystemEvent").as_object();
    EXPECT_EQ(first.at("eventName"), "systemError");
    EXPECT_EQ(first.at("eventAttributes"), (json::object{{"errorCode", 42}}));
    EXPECT_TRUE(first.at("eventAttributes").at("errorCode").is_int64());
    // The exclusions apply to the top level only: the error data stays whole.
    const auto second = json::parse(lines[1]).at("SystemEvent").as_object();
    EXPECT_EQ(second.at("eventAttributes"),
        (json::object{{"errorCode", -9}, {"error", json::object{{"domain", "keychain"}, {"latitude", 3.5}}}}));
}

TEST_F(ExtensionLoggerTest, ValueJSONCannotHoldIsReportedAndTheEventDropped)
{
    const testsupport::LogRecorder general;
    const auto sink = makeSink();
    for (const double number : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_NO_THROW(sink->logEventWithType(0, "bad", tamselkit::Attributes{{"value", number}}));
        EXPECT_NO_THROW(sink->logErrorWithCode(3, tamselkit::Attributes{{"value", -number}}));
    }
    EXPECT_TRUE(eventLines().empty());
    const auto errors = general.messages(Level::error);
    ASSERT_EQ(errors.size(), 4u);
    for (const auto& text : errors)
        EXPECT_TRUE(text.starts_with("TamselKitLogger event error: ")) << text;

    // Text that is not UTF-8 is repaired, not refused.
    sink->logEventWithType(0, "na\xffme", tamselkit::Attributes{{"k\xfe", std::string("v\xc3")}});
    const auto inner = onlyEvent().at("UserEvent").as_object();
    EXPECT_EQ(inner.at("eventName"), "na\xef\xbf\xbdme");
    EXPECT_EQ(inner.at("eventAttributes"), (json::object{{"k\xef\xbf\xbd", "v\xef\xbf\xbd"}}));
}

TEST_F(ExtensionLoggerTest, EightThreadsWriteWholeLinesWithWellFormedTimestamps)
{
    const auto sink = makeSink();
    constexpr int threads = 8;
    constexpr int perThread = 200;
    std::vector<std::thread> senders;
    for (int thread = 0; thread < threads; ++thread) {
        senders.emplace_back([&, thread] {
            for (int index = 0; index < perThread; ++index) {
                clock_.advance(std::chrono::milliseconds(7));
                sink->logEventWithType(thread % 4, "e" + std::to_string(index),
                    tamselkit::Attributes{{"thread", std::int64_t(thread)}, {"text", std::string(64, 'x')}});
            }
        });
    }
    for (auto& sender : senders)
        sender.join();
    const auto lines = eventLines();
    ASSERT_EQ(lines.size(), std::size_t(threads * perThread));
    const std::regex stamp(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)");
    for (const auto& text : lines) {
        const auto line = json::parse(text).as_object();
        ASSERT_EQ(line.size(), 1u);
        const auto& inner = line.begin()->value().as_object();
        const std::string timestamp(inner.at("timestamp").as_string());
        EXPECT_TRUE(std::regex_match(timestamp, stamp)) << timestamp;
    }
}

TEST(ExtensionLoggerTimestamp, FormatsTheClockInForceInUTC)
{
    platform::ManualClock clock(platform::ManualClock::WallTime(std::chrono::milliseconds(1'777'886'100'999)));
    const platform::ScopedClock scoped(clock);
    EXPECT_EQ(ExtensionLogger::timestamp(), "2026-05-04T09:15:00Z");
}

// The session identifier and the store-number chain, read from the application's session.
using ExtensionLoggerSessionTest = analytics_tests::RecordFixture;

TEST_F(ExtensionLoggerSessionTest, StoreChainAndSessionComeFromTheMainThreadSnapshot)
{
    struct Row {
        const char* name;
        std::optional<std::string> bootstrapped;
        std::optional<std::string> stored;
        std::string expected;
    };
    for (const auto& row : {Row{"neither", std::nullopt, std::nullopt, "DEFAULT_STORE"},
             Row{"default only", std::nullopt, "R456", "R456"}, Row{"both", "R123", "R456", "R123"}}) {
        SCOPED_TRACE(row.name);
        std::optional<vitrane::core::Store> store;
        if (row.bootstrapped) {
            store.emplace();
            store->storeNumber = *row.bootstrapped;
        }
        session().setBootstrappedStore(store);
        if (row.stored)
            standard_->set("storeNumber", *row.stored);
        else
            standard_->removeObject("storeNumber");

        const auto events = std::make_shared<foundation::logging::EntryListAppender>();
        const auto logs = foundation::logging::LogManager::make();
        logs->updateLogger(LogName(".events"), foundation::logging::Configuration::make(Level::info, {events}),
            foundation::logging::MutexPolicy::lock(std::make_shared<std::mutex>()));
        ExtensionLogger::Settings settings;
        settings.logManager = logs;
        settings.snapshot = [information = systemInformation_] { return vitrane::app::loggerSnapshot(*information); };
        const auto sink = ExtensionLogger::make(std::move(settings));

        // From another thread the snapshot the main thread made is read.
        std::thread([&] { sink->logEventWithType(0, "e", std::nullopt); }).join();
        const auto entries = events->currentEntries();
        ASSERT_EQ(entries.size(), 1u);
        const auto inner = json::parse(entries.front()->message()).at("UserEvent").as_object();
        EXPECT_EQ(inner.at("storeNumber"), json::value(row.expected));
        EXPECT_EQ(std::string(inner.at("sessionID").as_string()), session().userEventsSession->id);
    }
}

} // namespace
