// The application's logger set-up, its timers on a manual clock and the flush of analytics logs
// into archives uploaded to the test content server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "app/logging/QVALogManager.h"
#include "app/logging/QVUILogger.h"
#include "app/logging/tests/LoggingTestSupport.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/Logger.h"
#include "foundation/logging/MutexPolicy.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "testsupport/logging/LogRecorder.h"

namespace fs = std::filesystem;
using foundation::logging::Level;
using foundation::logging::LogName;
using vitrane::app::AppFolder;
using vitrane::app::QVALogManager;
using namespace std::chrono_literals;

namespace {

using Dictionary = vitrane::app::PropertyListValue::Dictionary;

class LogManagerTest : public logging_tests::LoggingFixture {
protected:
    void SetUp() override
    {
        LoggingFixture::SetUp();
        clock_.emplace();
        scopedClock_.emplace(*clock_);
    }
    void TearDown() override
    {
        manager_.reset();
        vitrane::ui::Logger::setLoggable(previousSink_);
        scopedClock_.reset();
        LoggingFixture::TearDown();
    }

    std::shared_ptr<QVALogManager> makeManager()
    {
        QVALogManager::Settings settings;
        settings.logManager = logs_;
        settings.configuration = configuration_;
        settings.userDefaults = standard_;
        settings.random = [] { return 0.75; };
        manager_ = QVALogManager::make(std::move(settings));
        return manager_;
    }

    // Puts a server configuration in force and tells the application, as the fetch does.
    void applyConfiguration(const Dictionary& values)
    {
        // The completion runs on the configuration's queue.
        std::atomic<bool> stored{false};
        configuration_->saveServerConfiguration(values, "1.0", [&](bool ok) { stored.store(ok); });
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return stored.load(); }));
        platform::NotificationCenter::defaultCenter().post(
            std::string(vitrane::app::configurationDidChangeNotification));
    }

    void advance(std::chrono::seconds seconds)
    {
        clock_->advance(seconds);
        testsupport::drainMainLoop();
    }

    // Flushes of the analytics log reported so far (each tick of the upload timer flushes).
    std::size_t flushes() const
    {
        std::size_t count = 0;
        for (const auto& line : log_.messages(Level::debug))
            count += line.starts_with("Did flush log files [") ? 1 : 0;
        return count;
    }
    bool waitForFlushes(std::size_t count)
    {
        return testsupport::runMainLoopUntil([&] { return flushes() == count; }, 10s);
    }

    // The text of the one file of a log in its folder, once everything logged is written.
    std::string logText(AppFolder kind, const std::string& base) const
    {
        foundation::logging::MutexPolicy::loggingQueue().sync([] {});
        std::string text;
        for (const auto& entry : fs::directory_iterator(folder(kind)))
            if (entry.path().filename().string().starts_with(base + "~"))
                text += readFile(entry.path());
        return text;
    }

    std::optional<platform::ManualClock> clock_;
    std::optional<platform::ScopedClock> scopedClock_;
    testsupport::LogRecorder log_;
    std::shared_ptr<foundation::logging::LogManager> logs_ = foundation::logging::LogManager::make();
    std::shared_ptr<vitrane::ui::Loggable> previousSink_ = vitrane::ui::Logger::loggable();
    std::shared_ptr<QVALogManager> manager_;
};

// What standard output receives while it lives.
class StandardOutputCapture {
public:
    explicit StandardOutputCapture(const fs::path& file)
        : file_(file)
        , descriptor_(::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600))
        , previous_(foundation::logging::SynchronizedTextOutputStream::setStandardOutput(
              std::make_shared<foundation::logging::SynchronizedTextOutputStream>(descriptor_)))
    {
    }
    ~StandardOutputCapture()
    {
        foundation::logging::SynchronizedTextOutputStream::setStandardOutput(previous_);
        ::close(descriptor_);
    }
    StandardOutputCapture(const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

    std::string text() const { return logging_tests::readFileText(file_); }

private:
    fs::path file_;
    int descriptor_;
    std::shared_ptr<foundation::logging::SynchronizedTextOutputStream> previous_;
};

} // namespace

TEST_F(LogManagerTest, FirstUseSetsUpFoldersLoggersAndTheViewEngineSink)
{
    auto manager = makeManager();
    for (const auto kind : {AppFolder::logs, AppFolder::logsFlushed, AppFolder::logsEvents, AppFolder::logsAnalytics})
        EXPECT_TRUE(fs::is_directory(folder(kind))) << vitrane::app::subPath(kind);
    const auto root = logs_->logger(LogName::root());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->configuration().level(), Level::verbose);
    EXPECT_EQ(root->configuration().appenders().size(), 2u);
    ASSERT_TRUE(logs_->logger(LogName(".events")));
    EXPECT_EQ(logs_->logger(LogName(".events"))->configuration().level(), Level::info);
    ASSERT_TRUE(manager->analyticsFileAppender());
    ASSERT_TRUE(logs_->logger(LogName(".analytics")));

    vitrane::ui::Logger::log(vitrane::ui::LogType::event, "engine says hello");
    vitrane::ui::Logger::log(vitrane::ui::LogType::systemEvent, "engine is broken");
    const auto console = logText(AppFolder::logs, "Console");
    EXPECT_NE(console.find("2023/11/14 22:13:20.000 [Debug] QVUI: engine says hello"), std::string::npos) << console;
    EXPECT_EQ(console.find("engine is broken"), std::string::npos);
    EXPECT_EQ(events_->count(vitrane::ui::SystemEventType::error, "QVUI: engine is broken"), 1u);

    // Analytics records are written whatever the logger's level.
    manager->writeAnalytics(R"({"eventName":"session-start"})");
    EXPECT_EQ(logText(AppFolder::logsAnalytics, "Analytics"), "{\"eventName\":\"session-start\"}");
}

TEST_F(LogManagerTest, FileInPlaceOfTheEventsFolderLeavesTheRestSetUp)
{
    writeFile(folder(AppFolder::logsEvents), "not a folder");
    StandardOutputCapture output(temp_.path() / "stdout.txt");
    auto manager = makeManager();
    ASSERT_TRUE(logs_->logger(LogName::root()));
    EXPECT_EQ(logs_->logger(LogName::root())->configuration().appenders().size(), 2u);
    EXPECT_FALSE(logs_->logger(LogName(".events")));
    EXPECT_TRUE(output.text().starts_with("Setup Logging Error: ")) << output.text();
    EXPECT_EQ(log_.messages(Level::error).size(), 1u);
    EXPECT_TRUE(log_.contains("Setup Logging Error: "));
    EXPECT_TRUE(manager->analyticsFileAppender());
    EXPECT_TRUE(logs_->logger(LogName(".analytics")));
    EXPECT_EQ(vitrane::ui::Logger::loggable().get() == previousSink_.get(), false);
}

TEST_F(LogManagerTest, AnalyticsUploadTimerFallsBackToHalfAnHourAndRestartsWithoutDoubling)
{
    struct Row {
        const char* name;
        std::optional<double> duration;
        std::chrono::seconds interval;
    };
    for (const auto& row : {Row{"absent", std::nullopt, 1800s}, Row{"zero", 0.0, 1800s}, Row{"negative", -5.0, 1800s},
             Row{"configured", 600.0, 600s}}) {
        SCOPED_TRACE(row.name);
        Dictionary values;
        if (row.duration)
            values["UserTrackingUploadDuration"] = *row.duration;
        auto manager = makeManager();
        const auto before = flushes();
        applyConfiguration(values);
        // The start-up block restarts the timers as well: still one timer.
        manager->appConfigChanged();
        testsupport::drainMainLoop();
        // The first tick comes at the drawn share (0.75) of the interval, then every interval.
        const auto first = std::chrono::duration_cast<std::chrono::seconds>(row.interval * 3 / 4);
        advance(first - 1s);
        EXPECT_TRUE(waitForFlushes(before));
        advance(1s);
        EXPECT_TRUE(waitForFlushes(before + 1));
        advance(row.interval - 1s);
        EXPECT_TRUE(waitForFlushes(before + 1));
        advance(1s);
        EXPECT_TRUE(waitForFlushes(before + 2));
        manager_.reset();
    }
}

TEST_F(LogManagerTest, HealthCheckPingsWithoutDeviceAndStopsWhenSwitchedOff)
{
    const std::string noDevice = "Failed to send Health event (Ping): DeviceId not found";
    auto manager = makeManager();
    applyConfiguration({{"TrackHealth", Dictionary{{"PeriodicHealthReportFrequency", 600.0}}}});
    testsupport::drainMainLoop();
    advance(600s);
    EXPECT_EQ(events_->count(noDevice), 0u);

    standard_->removeObject("deviceIDKey");
    advance(600s);
    EXPECT_EQ(events_->count(noDevice), 1u);

    applyConfiguration(
        {{"ShouldTrackHealth", false}, {"TrackHealth", Dictionary{{"PeriodicHealthReportFrequency", 600.0}}}});
    testsupport::drainMainLoop();
    advance(1200s);
    EXPECT_EQ(events_->count(noDevice), 1u);

    // Back on: one timer, whatever the number of restarts.
    applyConfiguration({{"TrackHealth", Dictionary{{"PeriodicHealthReportFrequency", 600.0}}}});
    manager->startHealthCheckTimer();
    std::thread([&] { manager->startHealthCheckTimer(); }).join();
    testsupport::drainMainLoop();
    advance(600s);
    EXPECT_EQ(events_->count(noDevice), 2u);
}

TEST_F(LogManagerTest, FlushedAnalyticsAreArchivedAndUploadedAndAnEmptyFlushSendsNothing)
{
    auto manager = makeManager();
    manager->flushAnalyticsLogs(nullptr);
    ASSERT_TRUE(waitForFlushes(1));
    EXPECT_TRUE(fs::is_empty(flushed()));

    manager->writeAnalytics(R"({"eventName":"a"})");
    manager->writeAnalytics(R"({"eventName":"b"})");
    foundation::logging::MutexPolicy::loggingQueue().sync([] {});
    server_.script(
        "POST", "/zuul/api/v1/logs/user-event", {testsupport::ScriptedAnswer{.contentType = "", .held = true}});
    manager->flushAnalyticsLogs(nullptr);
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return server_.requests("/zuul/api/v1/logs/user-event").size() == 1; }, 30s));
    const auto part = server_.requests("/zuul/api/v1/logs/user-event").front().parts.at(0);
    const auto archive = flushed() / part.filename;
    EXPECT_TRUE(part.filename.starts_with("Analytics~")) << part.filename;
    EXPECT_TRUE(part.filename.ends_with(".log.zip")) << part.filename;
    const auto entries = logging_tests::unzipEntries(archive);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first + ".zip", part.filename);
    EXPECT_EQ(entries.begin()->second, "{\"eventName\":\"a\"}\n{\"eventName\":\"b\"}");

    server_.release("POST", "/zuul/api/v1/logs/user-event");
    // Accepted: nothing of the flush stays on disk.
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return fs::is_empty(flushed()); }, 30s));
    EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(LogManagerTest, FlushCompletesAfterThirtySecondsAlsoWithoutAnAppender)
{
    writeFile(folder(AppFolder::logsAnalytics), "not a folder");
    auto manager = makeManager();
    EXPECT_FALSE(manager->analyticsFileAppender());
    EXPECT_TRUE(log_.contains("Setup Analytics Logging Error: "));
    bool completed = false;
    manager->flushAnalyticsLogs([&] { completed = true; });
    advance(29s);
    EXPECT_FALSE(completed);
    advance(1s);
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return completed; }));
}

TEST_F(LogManagerTest, FailedFlushIsReported)
{
    auto manager = makeManager();
    fs::remove_all(flushed());
    manager->flushAnalyticsLogs(nullptr);
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return events_->count("Failed to flush log files.") == 1; }));
}

TEST_F(LogManagerTest, DaemonEntriesAndViewEngineLevels)
{
    QVALogManager::logSystemInfo("daemon info");
    QVALogManager::logSystemError("daemon error");
    EXPECT_EQ(events_->count(vitrane::ui::SystemEventType::error, "daemon error"), 1u);
    QVALogManager::logDebug("Demod.m", "-[Demod ping]", 12, "debug line");
    QVALogManager::logError("Demod.m", "-[Demod ping]", 13, "error line");
    EXPECT_EQ(log_.messages(Level::debug), std::vector<std::string>{"debug line"});
    EXPECT_EQ(log_.messages(Level::error), std::vector<std::string>{"error line"});

    auto manager = foundation::logging::LogManager::make();
    auto list = std::make_shared<foundation::logging::EntryListAppender>();
    manager->updateLogger(LogName::root(), foundation::logging::Configuration::make(Level::trace, {list}),
        foundation::logging::MutexPolicy::none());
    vitrane::app::QVUILogger sink(manager);
    using vitrane::ui::LogType;
    const std::vector<std::pair<LogType, Level>> rows{{LogType::debug, Level::debug},
        {LogType::verbose, Level::verbose}, {LogType::event, Level::debug}, {LogType::track, Level::debug},
        {LogType::info, Level::info}, {LogType::warning, Level::warning}, {LogType::error, Level::error}};
    for (const auto& [type, level] : rows)
        sink.log(type, "m", "render()", 7, "Page");
    const auto entries = list->currentEntries();
    ASSERT_EQ(entries.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(entries[i]->context().level, rows[i].second);
        EXPECT_EQ(entries[i]->message(), "QVUI: m");
        EXPECT_EQ(entries[i]->context().function, "render()");
    }
}

TEST(SharedLogManagerTest, RacingFirstUsesMakeOneManager)
{
    testsupport::TempFolder temp("shared-log-manager");
    vitrane::app::setLogFolderLookup(
        [root = temp.path()](AppFolder folder) { return root / vitrane::app::subPath(folder); });
    std::vector<std::thread> threads;
    std::vector<const QVALogManager*> seen(8, nullptr);
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = QVALogManager::shared().get(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto* manager : seen)
        EXPECT_EQ(manager, seen.front());
    EXPECT_TRUE(fs::is_directory(temp.path() / "logs" / "analytics"));
    EXPECT_TRUE(foundation::logging::LogManager::shared()->logger(LogName(".analytics")));
    vitrane::app::setLogFolderLookup(nullptr);
}

TEST_F(LogManagerTest, OldConsoleFlushesGoAtSetUpAndArchivesStay)
{
    const auto old = flushed() / "Console~2026-11-01~00_00_00.000.log";
    const auto archive = flushed() / "Analytics~2026-11-01~00_00_00.000.log.zip";
    const auto recent = flushed() / "Events~2026-12-10~00_00_00.000.log";
    for (const auto& file : {old, archive, recent}) {
        writeFile(file, "x");
        fs::last_write_time(file,
            std::chrono::time_point_cast<fs::file_time_type::duration>(
                std::chrono::file_clock::from_sys(clock_->now() - std::chrono::hours(24 * 20))));
    }
    fs::last_write_time(recent,
        std::chrono::time_point_cast<fs::file_time_type::duration>(
            std::chrono::file_clock::from_sys(clock_->now() - std::chrono::hours(24))));
    makeManager();
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return !fs::exists(old); }));
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_TRUE(fs::exists(recent));
}
