#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/backend/DefaultLogging.h"
#include "content/backend/NetworkResponseQueue.h"
#include "foundation/logging/Configuration.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/FileAppender.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/Logger.h"
#include "foundation/logging/OSLogAppender.h"
#include "testsupport/TempFolder.h"
#include "testsupport/viewengine/LogSinkCapture.h"
#include "testsupport/viewengine/SystemEventRecorder.h"
#include "viewengine/engine/SystemEvent.h"

using namespace vitrane::core;
using foundation::logging::Level;

namespace {

// Entries of the shared manager's root logger, kept synchronously; the state folder points into
// a private folder. Everything is put back afterwards.
class DefaultLoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace foundation::logging;
        if (const char* previous = std::getenv("XDG_STATE_HOME"))
            previousState_ = previous;
        ::setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
        LogManager::shared()->updateLogger(
            LogName::root(), Configuration::make(level_, {appender_}), MutexPolicy::none());
        Log::configure(LogManager::shared(), LogName::root());
        events_.emplace();
    }
    void TearDown() override
    {
        events_.reset();
        foundation::logging::LogManager::shared()->removeLogger(foundation::logging::LogName::root());
        if (previousState_)
            ::setenv("XDG_STATE_HOME", previousState_->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }

    std::vector<foundation::logging::EntryListEntryPtr> entries() const { return appender_->currentEntries(); }
    static std::vector<foundation::logging::AppenderPtr> rootAppenders()
    {
        return foundation::logging::LogManager::shared()->rootLogger()->configuration().appenders();
    }

    Level level_ = Level::trace;
    testsupport::TempFolder state_{"default-logging"};
    std::optional<std::string> previousState_;
    testsupport::LogSinkCapture sink_; // puts the engine's sink back
    std::shared_ptr<foundation::logging::EntryListAppender> appender_
        = std::make_shared<foundation::logging::EntryListAppender>();
    std::optional<testsupport::SystemEventRecorder> events_;
};

TEST_F(DefaultLoggingTest, AddsTheFileAppenderAfterTheSystemLog)
{
    configureDefaultLogging();
    const auto folder = state_.path() / "Logs" / "Vitrane Builder";
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(defaultLogFolder(), folder);
    const auto appenders = rootAppenders();
    ASSERT_EQ(appenders.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<foundation::logging::OSLogAppender>(appenders[0]));
    const auto file = std::dynamic_pointer_cast<foundation::logging::FileAppender>(appenders[1]);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->settings().directory, folder);
    EXPECT_EQ(file->settings().fileName, "Console.log");
    EXPECT_EQ(file->settings().maxFileCount, 5);
    const auto& configuration = foundation::logging::LogManager::shared()->rootLogger()->configuration();
    EXPECT_EQ(configuration.level(), Level::info);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(vitrane::ui::Logger::loggable(), logManagerLoggable());

    // An existing folder is used as it is.
    configureDefaultLogging();
    EXPECT_EQ(rootAppenders().size(), 2u);
}

TEST_F(DefaultLoggingTest, AFileInTheFoldersPlaceLeavesTheSystemLogAlone)
{
    std::ofstream(state_.path() / "Logs") << "in the way";
    // Only forced entries pass this level.
    foundation::logging::LogManager::shared()->updateLogger(foundation::logging::LogName::root(),
        foundation::logging::Configuration::make(Level::fatal, {appender_}), foundation::logging::MutexPolicy::none());
    configureDefaultLogging();
    const auto logged = entries();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0]->message().starts_with("Error setting up FileAppender: ")) << logged[0]->message();
    EXPECT_EQ(logged[0]->context().level, Level::error);
    ASSERT_EQ(rootAppenders().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<foundation::logging::OSLogAppender>(rootAppenders()[0]));
}

TEST_F(DefaultLoggingTest, TheSinkAndTheShortcutsMapTheirLevels)
{
    const auto sink = logManagerLoggable();
    using vitrane::ui::LogType;
    const std::vector<std::pair<LogType, Level>> cases{{LogType::debug, Level::debug},
        {LogType::verbose, Level::verbose}, {LogType::event, Level::trace}, {LogType::track, Level::trace},
        {LogType::info, Level::info}, {LogType::warning, Level::warning}, {LogType::error, Level::error}};
    for (const auto& [type, level] : cases)
        sink->log(type, "sink message", "render()", 12, "Page.cpp");
    sink->log(LogType::systemEvent, "sink event", "render()", 13, "Page.cpp");
    auto logged = entries();
    ASSERT_EQ(logged.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(logged[i]->context().level, cases[i].second) << i;
        EXPECT_EQ(logged[i]->context().line, 12);
    }
    EXPECT_EQ(events_->messages(), std::vector<std::string>{"sink event"});

    EXPECT_EQ(passing::info(42, "shortcut info"), 42);
    EXPECT_EQ(passing::error(std::string("kept"), "shortcut error"), "kept");
    EXPECT_EQ(passing::trace(1.5, "shortcut trace"), 1.5);
    logged = entries();
    ASSERT_EQ(logged.size(), cases.size() + 2);
    EXPECT_EQ(logged[cases.size()]->context().level, Level::info);
    EXPECT_EQ(logged[cases.size() + 1]->context().level, Level::trace);
    EXPECT_EQ(events_->messages(), (std::vector<std::string>{"sink event", "shortcut error"}));
}

TEST(NetworkResponseQueueTest, IsOneSerialQueueAndQueryItemsFollowTheMap)
{
    std::promise<platform::DispatchQueue> first;
    std::thread other([&] { first.set_value(networkResponseHandlerQueue()); });
    const auto mine = networkResponseHandlerQueue();
    other.join();
    EXPECT_EQ(first.get_future().get(), mine);
    EXPECT_EQ(mine.label(), "Network Response Handler Queue");

    EXPECT_EQ(queryItems({{"storeNumber", "R1"}}), (std::vector<URLQueryItem>{{"storeNumber", "R1"}}));
    EXPECT_TRUE(queryItems({}).empty());
    EXPECT_EQ(accessKeyExpiredMessage, "Access key expired");
}

} // namespace
