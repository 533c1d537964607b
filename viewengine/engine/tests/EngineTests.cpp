#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/logging/Configuration.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/MutexPolicy.h"
#include "testsupport/viewengine/LogSinkCapture.h"
#include "viewengine/engine/EngineGlobals.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/engine/SystemEvent.h"
#include "viewengine/engine/VitraneError.h"

namespace {

using namespace vitrane::ui;
using testsupport::LogSinkCapture;

class RecordingEventLogger final : public SystemEventLogger {
public:
    void log(const SystemEvent& event) override { events.push_back(event); }
    std::vector<SystemEvent> events;
};

class CountingEventLogger final : public SystemEventLogger {
public:
    void log(const SystemEvent&) override { ++count; }
    std::atomic<int> count{0};
};

class FixedProxy final : public ApplicationProxy {
public:
    explicit FixedProxy(RenderingMode mode)
        : mode_(mode)
    {
    }
    RenderingMode renderingMode() const override { return mode_; }

private:
    RenderingMode mode_;
};

TEST(EngineLogging, LogTypesReadOnlyTheirExactNames)
{
    const std::vector<std::pair<LogType, std::string_view>> expected{{LogType::debug, "debug"},
        {LogType::verbose, "verbose"}, {LogType::event, "event"}, {LogType::track, "track"}, {LogType::info, "info"},
        {LogType::warning, "warning"}, {LogType::error, "error"}, {LogType::systemEvent, "systemEvent"}};
    const auto cases = foundation::allCases<LogType>();
    ASSERT_EQ(cases.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(cases[i], expected[i].first);
        EXPECT_EQ(foundation::rawValue(expected[i].first), expected[i].second);
        EXPECT_EQ(foundation::fromRawValue<LogType>(expected[i].second), expected[i].first);
    }
    EXPECT_EQ(foundation::fromRawValue<LogType>("Debug"), std::nullopt);
    EXPECT_EQ(foundation::fromRawValue<LogType>("systemevent"), std::nullopt);
}

TEST(EngineLogging, SinkHearsTheCallSiteAndTheLastSinkWins)
{
    LogSinkCapture first;
    const auto line = __LINE__ + 1;
    Logger::log(LogType::warning, "first");
    {
        LogSinkCapture second;
        Logger::log(LogType::event, "second", LogSite("poppedPage(_:)"));
        ASSERT_EQ(second.entries().size(), 1u);
        EXPECT_EQ(second.entries()[0].function, "poppedPage(_:)");
        EXPECT_EQ(second.entries()[0].type, LogType::event);
    }
    ASSERT_EQ(first.entries().size(), 1u);
    const auto entry = first.entries()[0];
    EXPECT_EQ(entry.type, LogType::warning);
    EXPECT_EQ(entry.message, "first");
    EXPECT_EQ(entry.function, "TestBody");
    EXPECT_EQ(entry.line, line);
    EXPECT_EQ(entry.file, "EngineTests.cpp");

    Logger::setLoggable(nullptr);
    Logger::log(LogType::error, "dropped");
    EXPECT_EQ(first.entries().size(), 1u);
}

TEST(EngineLogging, DefaultSinkWritesToTheProgramLog)
{
    using foundation::logging::Level;
    using foundation::logging::Log;
    using foundation::logging::LogManager;
    using foundation::logging::LogName;
    EXPECT_EQ(Logger::loggable(), Logger::foundationSink());
    const auto manager = LogManager::make();
    const auto appender = std::make_shared<foundation::logging::EntryListAppender>();
    manager->updateLogger(LogName::root(), foundation::logging::Configuration::make(Level::trace, {appender}),
        foundation::logging::MutexPolicy::none());
    Log::configure(manager, LogName::root());

    const std::vector<std::pair<LogType, Level>> levels{{LogType::debug, Level::debug},
        {LogType::verbose, Level::verbose}, {LogType::event, Level::debug}, {LogType::track, Level::debug},
        {LogType::info, Level::info}, {LogType::warning, Level::warning}, {LogType::error, Level::error}};
    for (const auto& [type, level] : levels)
        Logger::log(type, "text", LogSite("operation"));
    // A system event falls back to the sink as an error of the manager's own.
    Logger::log(LogType::systemEvent, "disk full");
    Log::configure(LogManager::shared(), LogName::root());

    const auto entries = appender->currentEntries();
    ASSERT_EQ(entries.size(), levels.size() + 1);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(entries[i]->context().level, levels[i].second);
        EXPECT_EQ(entries[i]->context().function, "operation");
        EXPECT_EQ(entries[i]->context().file, "EngineTests");
    }
    EXPECT_EQ(entries.back()->context().level, Level::error);
    EXPECT_EQ(entries.back()->message(), "disk full");
    EXPECT_EQ(entries.back()->context().function, "send(type:message:)");
}

TEST(SystemEvents, GoToTheLoggerWhileItLivesThenToTheSink)
{
    LogSinkCapture sink;
    auto logger = std::make_shared<RecordingEventLogger>();
    SystemEventManager::shared()->setLogger(logger);

    SystemEventManager::shared()->send(SystemEventType::info, "booted");
    ASSERT_EQ(logger->events.size(), 1u);
    EXPECT_EQ(logger->events[0], SystemEvent(SystemEventType::info, "booted"));
    EXPECT_EQ(logger->events[0].eventName, "SystemEvent");
    EXPECT_TRUE(sink.entries().empty());

    logger.reset();
    EXPECT_EQ(SystemEventManager::shared()->logger(), nullptr);
    SystemEventManager::shared()->send(SystemEventType::info, "a");
    SystemEventManager::shared()->send(SystemEventType::error, "b");
    const auto entries = sink.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, LogType::info);
    EXPECT_EQ(entries[1].type, LogType::error);
    EXPECT_EQ(entries[1].message, "b");
    EXPECT_EQ(entries[1].function, "send(type:message:)");
    EXPECT_EQ(entries[1].file, "SystemEvent.cpp");

    // Neither a logger nor a sink: nothing to report to, and nothing fails.
    Logger::setLoggable(nullptr);
    SystemEventManager::shared()->send(SystemEventType::error, "lost");
    EXPECT_EQ(sink.entries().size(), 2u);
}

TEST(SystemEvents, NamesAndDictionaries)
{
    struct Row {
        SystemEventType type;
        std::string_view typeName;
        LogType logType;
        std::string key;
    };
    for (const auto& row : {Row{SystemEventType::error, "SystemError", LogType::error, "Error"},
             Row{SystemEventType::info, "SystemInfo", LogType::info, "Info"}}) {
        EXPECT_EQ(typeName(row.type), row.typeName);
        EXPECT_EQ(logType(row.type), row.logType);
        const auto dictionary = SystemEvent(row.type, "x").logDictionary();
        EXPECT_EQ(dictionary, (std::map<std::string, std::string>{{row.key, "x"}}));
    }
}

TEST(SystemEvents, SharedInstanceCanBeReplaced)
{
    const auto original = SystemEventManager::shared();
    EXPECT_EQ(SystemEventManager::shared(), original);
    const auto replacement = std::make_shared<SystemEventManager>();
    SystemEventManager::setShared(replacement);
    EXPECT_EQ(SystemEventManager::shared(), replacement);
    SystemEventManager::setShared(nullptr);
    EXPECT_EQ(SystemEventManager::shared(), replacement);

    // The logger that counts is the shared instance's.
    const auto logger = std::make_shared<RecordingEventLogger>();
    replacement->setLogger(logger);
    original->send(SystemEventType::info, "via shared");
    EXPECT_EQ(logger->events.size(), 1u);
    SystemEventManager::setShared(original);
}

// Set-up replaces the sink and the logger while other threads log: every message reaches a
// whole sink, and a logger is used only while someone holds it.
TEST(EngineLogging, ReplacingWhileOthersLogIsSafe)
{
    constexpr int threads = 4;
    constexpr int messagesPerThread = 2000;
    std::vector<std::shared_ptr<testsupport::RecordingSink>> sinks;
    for (int i = 0; i < 20; ++i)
        sinks.push_back(std::make_shared<testsupport::RecordingSink>());
    const auto previous = Logger::loggable();
    Logger::setLoggable(sinks[0]);

    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < messagesPerThread; ++i) {
                Logger::log(LogType::info, "m");
                SystemEventManager::shared()->send(SystemEventType::info, "e");
            }
        });
    }
    go = true;
    for (std::size_t i = 1; i < sinks.size(); ++i) {
        Logger::setLoggable(sinks[i]);
        SystemEventManager::shared()->setLogger(std::make_shared<CountingEventLogger>());
    }
    for (auto& worker : workers)
        worker.join();
    Logger::setLoggable(previous);

    std::size_t received = 0;
    for (const auto& sink : sinks)
        received += sink->entries().size();
    // Messages always reach a sink; system events reach it only when no logger was alive.
    EXPECT_GE(received, static_cast<std::size_t>(threads * messagesPerThread));
    EXPECT_LE(received, static_cast<std::size_t>(2 * threads * messagesPerThread));
}

TEST(EngineGlobals, RenderingModeComesFromTheInstalledProxy)
{
    LogSinkCapture sink;
    // Before the host installs its proxy: the player's mode, reported once.
    EXPECT_EQ(Module::sharedApplicationProxy(), nullptr);
    EXPECT_EQ(Module::renderingMode(), RenderingMode::app);
    EXPECT_EQ(Module::renderingMode(), RenderingMode::app);
    ASSERT_EQ(sink.entries().size(), 1u);
    EXPECT_EQ(sink.entries()[0].type, LogType::error);

    for (const auto mode : {RenderingMode::canvas, RenderingMode::app}) {
        const auto proxy = std::make_shared<FixedProxy>(mode);
        Module::setSharedApplicationProxy(proxy);
        for (int read = 0; read < 3; ++read) {
            EXPECT_EQ(Module::sharedApplicationProxy(), proxy);
            EXPECT_EQ(Module::renderingMode(), mode);
        }
    }
    Module::setSharedApplicationProxy(nullptr);
    EXPECT_EQ(sink.entries().size(), 1u);
    EXPECT_EQ(UserDefaultsKey::userSelectionLocaleWebViewRouteKey, "UserSelection.Locale.WebViewRoute");
}

TEST(EngineGlobals, ErrorsReachOnlyThoseListeningWhenSent)
{
    VitraneErrorPublisher::sendParsingError("No data for file early.json");
    std::vector<VitraneError> received;
    const auto subscription
        = VitraneErrorPublisher::subject().sink([&](const VitraneError& error) { received.push_back(error); });
    VitraneErrorPublisher::sendEventError("first");
    VitraneErrorPublisher::sendParsingError("No data for file page.json");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], VitraneError::eventError("first"));
    EXPECT_EQ(received[1], VitraneError::parsingError("No data for file page.json"));
    EXPECT_EQ(received[1].description(), "parsingError: No data for file page.json");
}

} // namespace
