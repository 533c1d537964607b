#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "webbridge/messages/Logger.h"

using namespace vitrane::webbridge;
using Level = Logger::Level;

namespace {

class RecordingDelegate final : public SKLoggingDelegate {
public:
    struct Line {
        Level level;
        std::string file;
        std::string function;
        std::uint32_t line;
        std::string message;
    };

    explicit RecordingDelegate(Level level)
        : level_(level)
    {
    }

    Level logLevel() const override { return level_; }
    void log(Level level, std::string_view file, std::string_view function, std::uint32_t line,
        std::string_view message) override
    {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(file), std::string(function), line, std::string(message)});
    }

    std::vector<Line> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    Level level_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

class CountingDelegate final : public SKLoggingDelegate {
public:
    Level logLevel() const override { return Level::info; }
    void log(Level, std::string_view, std::string_view, std::uint32_t, std::string_view) override { ++count; }
    std::atomic<std::size_t> count = 0;
};

void logOneOfEach()
{
    Logger::trace("t");
    Logger::debug("d");
    Logger::info("i");
    Logger::warning("w");
    Logger::error("e");
}

// Clears the slot the tests set, whatever they leave behind.
class LoggerTest : public testing::Test {
protected:
    void TearDown() override { Logger::delegateSlot().set(nullptr); }
};

} // namespace

TEST_F(LoggerTest, PassesLinesFromTheDelegatesLevelUp)
{
    logOneOfEach(); // without delegate: dropped, nothing to see

    const std::pair<Level, std::string> cases[] = {
        {Level::trace, "tdiwe"}, {Level::debug, "diwe"}, {Level::info, "iwe"}, {Level::error, "e"}, {Level::fatal, ""}};
    for (const auto& [level, expected] : cases) {
        const auto delegate = std::make_shared<RecordingDelegate>(level);
        Logger::delegateSlot().set(delegate);
        logOneOfEach();
        std::string received;
        for (const auto& line : delegate->lines()) {
            received += line.message;
            EXPECT_EQ(line.message, std::string(1, "tdiwe"[static_cast<int>(line.level)]));
        }
        EXPECT_EQ(received, expected) << static_cast<int>(level);
    }
}

TEST_F(LoggerTest, NamesTheCallingFileFunctionAndLine)
{
    const auto delegate = std::make_shared<RecordingDelegate>(Level::trace);
    Logger::delegateSlot().set(delegate);
    const auto line = __LINE__ + 1;
    Logger::warning("here");
    ASSERT_EQ(delegate->lines().size(), 1u);
    const auto received = delegate->lines().front();
    EXPECT_EQ(received.file, "LoggerTests.cpp");
    EXPECT_NE(received.function.find("TestBody"), std::string::npos) << received.function;
    EXPECT_EQ(received.line, line);
    EXPECT_EQ(received.level, Level::warning);

    const std::pair<std::string_view, std::string_view> paths[]
        = {{"/a/b/File.cpp", "File.cpp"}, {"File.cpp", "File.cpp"}, {"a/File.cpp/", "File.cpp"}, {"", ""}, {"/", "/"}};
    for (const auto& [path, name] : paths)
        EXPECT_EQ(Logger::fileName(path), name) << path;
}

TEST_F(LoggerTest, AReleasedDelegateIsAbsentAtOnce)
{
    auto delegate = std::make_shared<RecordingDelegate>(Level::trace);
    Logger::delegateSlot().set(delegate);
    EXPECT_EQ(Logger::delegateSlot().get(), delegate);
    std::weak_ptr<RecordingDelegate> watched = delegate;
    delegate.reset();
    EXPECT_TRUE(watched.expired()) << "the slot does not keep its delegate";
    EXPECT_EQ(Logger::delegateSlot().get(), nullptr);
    logOneOfEach();
}

// The session sets and clears its delegate on its own thread while commands log on theirs.
TEST_F(LoggerTest, LogsFromManyThreadsWhileTheDelegateChanges)
{
    constexpr int loggerCount = 3;
    std::atomic<int> running = loggerCount;
    const auto first = std::make_shared<CountingDelegate>();
    Logger::delegateSlot().set(first);
    std::vector<std::thread> loggers;
    for (int i = 0; i < loggerCount; ++i) {
        loggers.emplace_back([&] {
            for (int line = 0; line < 20000; ++line)
                Logger::info("busy");
            --running;
        });
    }
    std::size_t received = 0;
    for (int round = 0; running > 0; ++round) {
        auto delegate = std::make_shared<CountingDelegate>();
        Logger::delegateSlot().set(delegate);
        std::this_thread::yield();
        if (round % 2)
            Logger::delegateSlot().set(nullptr);
        received += delegate->count;
    }
    for (auto& thread : loggers)
        thread.join();
    EXPECT_GT(received + first->count, 0u);
}
