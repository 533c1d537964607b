// The system-event log's file, its upload timer on a manual clock and the flush of its closed
// files into archives uploaded to the test content server.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/logging/SystemEventLogManager.h"
#include "app/logging/tests/LoggingTestSupport.h"
#include "app/session/SystemInformation.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/MutexPolicy.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "testsupport/logging/LogRecorder.h"

namespace fs = std::filesystem;
using foundation::logging::Level;
using vitrane::app::AppFolder;
using vitrane::app::SystemEventLogManager;
using namespace std::chrono_literals;

namespace {

class SystemEventLogTest : public logging_tests::LoggingFixture {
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
        scopedClock_.reset();
        LoggingFixture::TearDown();
    }

    std::shared_ptr<SystemEventLogManager> makeManager()
    {
        SystemEventLogManager::Settings settings;
        settings.logManager = logs_;
        settings.configuration = configuration_;
        settings.random = [] { return 0.25; };
        settings.systemInformation
            = std::make_shared<vitrane::app::SystemInformation>([] { return nullptr; }, "Version 1 (Build 2)");
        manager_ = SystemEventLogManager::make(std::move(settings));
        return manager_;
    }

    void applyConfiguration(const vitrane::app::PropertyListValue::Dictionary& values)
    {
        // The completion runs on the configuration's queue.
        std::atomic<bool> stored{false};
        configuration_->saveServerConfiguration(values, "1.0", [&](bool ok) { stored.store(ok); });
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return stored.load(); }));
    }

    void advance(std::chrono::seconds seconds)
    {
        clock_->advance(seconds);
        testsupport::drainMainLoop();
    }

    std::size_t flushes() const
    {
        std::size_t count = 0;
        for (const auto& line : log_.messages(Level::debug))
            count += line.starts_with("Did flush erro log files [") ? 1 : 0;
        return count;
    }
    bool waitForFlushes(std::size_t count)
    {
        return testsupport::runMainLoopUntil([&] { return flushes() == count; }, 10s);
    }

    std::string logText() const
    {
        foundation::logging::MutexPolicy::loggingQueue().sync([] {});
        std::string text;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder(AppFolder::logsSystemError), error))
            if (entry.path().filename().string().starts_with("SystemError~"))
                text += readFile(entry.path());
        return text;
    }

    std::optional<platform::ManualClock> clock_;
    std::optional<platform::ScopedClock> scopedClock_;
    testsupport::LogRecorder log_;
    std::shared_ptr<foundation::logging::LogManager> logs_ = foundation::logging::LogManager::make();
    std::shared_ptr<SystemEventLogManager> manager_;
};

TEST_F(SystemEventLogTest, UploadTimerFallsBackToHalfAnHourWithARandomFirstFire)
{
    struct Row {
        const char* name;
        std::optional<double> interval;
        std::chrono::seconds expected;
    };
    for (const auto& row :
        {Row{"zero", 0.0, 1800s}, Row{"absent", std::nullopt, 1800s}, Row{"configured", 600.0, 600s}}) {
        SCOPED_TRACE(row.name);
        vitrane::app::PropertyListValue::Dictionary values;
        if (row.interval)
            values["SystemEventUploadTimerInterval"] = *row.interval;
        applyConfiguration(values);
        auto manager = makeManager();
        const auto before = flushes();
        manager->startSystemEventUploadTimer();
        // A restart from another thread replaces the timer: still one.
        std::thread([&] { manager->startSystemEventUploadTimer(); }).join();
        testsupport::drainMainLoop();
        // The first fire at the drawn share (0.25) of the interval, then every interval.
        const auto first = std::chrono::duration_cast<std::chrono::seconds>(row.expected / 4);
        advance(first - 1s);
        EXPECT_TRUE(waitForFlushes(before));
        advance(1s);
        EXPECT_TRUE(waitForFlushes(before + 1));
        advance(row.expected - 1s);
        EXPECT_TRUE(waitForFlushes(before + 1));
        advance(1s);
        EXPECT_TRUE(waitForFlushes(before + 2));
        manager_.reset();
    }
}

TEST_F(SystemEventLogTest, FlushedFilesAreArchivedAndSentAsSystemEventLogsAndAnEmptyFlushSendsNothing)
{
    auto manager = makeManager();
    manager->uploadLogs();
    ASSERT_TRUE(waitForFlushes(1));
    EXPECT_TRUE(fs::is_empty(flushed()));

    // From a worker thread: written once the main queue runs.
    std::thread([&] { manager->log("SystemEvent", "SystemInfo", {{"Info", "one"}}, Level::info); }).join();
    EXPECT_EQ(logText(), "");
    testsupport::drainMainLoop();
    const auto text = logText();
    EXPECT_NE(text.find(R"("eventAttributes":{"Info":"one"})"), std::string::npos) << text;
    EXPECT_EQ(std::ranges::count(text, '\n'), 0);

    server_.script("POST", "/api/v1/logs/system-event", {testsupport::ScriptedAnswer{.contentType = "", .held = true}});
    manager->uploadLogs();
    ASSERT_TRUE(
        testsupport::runMainLoopUntil([&] { return server_.requests("/api/v1/logs/system-event").size() == 1; }, 30s));
    const auto part = server_.requests("/api/v1/logs/system-event").front().parts.at(0);
    EXPECT_TRUE(part.filename.starts_with("SystemError~")) << part.filename;
    const auto entries = logging_tests::unzipEntries(flushed() / part.filename);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->second, text);
    server_.release("POST", "/api/v1/logs/system-event");
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return fs::is_empty(flushed()); }, 30s));
    EXPECT_TRUE(server_.requests("/zuul/api/v1/logs/user-event").empty());
}

TEST_F(SystemEventLogTest, FailedFlushIsADebugLineAndNoEvent)
{
    auto manager = makeManager();
    fs::remove_all(flushed());
    manager->uploadLogs();
    EXPECT_TRUE(testsupport::runMainLoopUntil(
        [&] { return std::ranges::count(log_.messages(Level::debug), "Failed to flush log files.") == 1; }));
    EXPECT_EQ(events_->count("Failed to flush log files."), 0u);
}

TEST_F(SystemEventLogTest, FolderThatCannotBeMadeLeavesNoLoggerAndNothingToFlush)
{
    writeFile(folder(AppFolder::logsSystemError), "not a folder");
    auto manager = makeManager();
    EXPECT_FALSE(manager->errorFileAppender());
    EXPECT_TRUE(std::ranges::any_of(log_.messages(Level::error),
        [](const std::string& line) { return line.starts_with("Setup system event Logging Error: "); }));
    EXPECT_FALSE(logs_->logger(foundation::logging::LogName(".systemevent")));
    manager->log(vitrane::ui::SystemEvent(vitrane::ui::SystemEventType::error, "dropped"));
    manager->uploadLogs();
    testsupport::drainMainLoop();
    EXPECT_EQ(flushes(), 0u);
}

} // namespace
