#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "tamselkit/TMKLogger.h"
#include "testsupport/TempFolder.h"

using namespace tamselkit;

namespace {

// A sink that records what reaches it, implementing only the operations asked for.
class RecordingSink : public TMKLogger {
public:
    explicit RecordingSink(unsigned capabilities)
        : capabilities_(capabilities)
    {
    }
    unsigned capabilities() const override { return capabilities_; }
    void logWithSeverity(std::int64_t severity, const std::string& message, const std::string& function,
        const std::string& file, std::int64_t line) override
    {
        calls.push_back("message " + std::to_string(severity) + " " + message + " " + function + " [" + file + "] "
            + std::to_string(line));
    }
    void logEventWithType(
        std::int64_t type, const std::string& name, const std::optional<Attributes>& attributes) override
    {
        calls.push_back("event " + std::to_string(type) + " " + name + (attributes ? " with attributes" : ""));
    }
    void logErrorWithCode(std::int64_t code, const std::optional<Attributes>&) override
    {
        calls.push_back("error " + std::to_string(code));
    }

    std::vector<std::string> calls;

private:
    unsigned capabilities_;
};

void reportOneOfEach()
{
    Tamsel::logWithLevel(3, "hello", "run()", "/a/b/name.ext", 12);
    Tamsel::logEventWithType(0, "launch", std::nullopt);
    Tamsel::logErrorWithCode(7, Attributes{{"k", std::int64_t{1}}});
}

} // namespace

TEST(Tamsel, TheDefaultSinkIsMadeOnFirstAccess)
{
    EXPECT_NE(dynamic_cast<DefaultLogger*>(Tamsel::logger().get()), nullptr);
    EXPECT_EQ(&Tamsel::shared(), &Tamsel::shared());
}

TEST(Tamsel, ForwardsOnlyWhatTheSinkImplements)
{
    struct Row {
        unsigned capabilities;
        std::vector<std::string> expected;
    };
    for (const Row& row : {
             Row{0, {}},
             Row{TMKLogger::logsEvents, {"event 0 launch"}},
             Row{TMKLogger::logsMessages | TMKLogger::logsErrors, {"message 3 hello run() [name.ext] 12", "error 7"}},
         }) {
        auto sink = std::make_shared<RecordingSink>(row.capabilities);
        Tamsel::setLogger(sink);
        reportOneOfEach();
        EXPECT_EQ(sink->calls, row.expected) << row.capabilities;
    }
}

TEST(Tamsel, FilePathsArriveAsTheirLastComponent)
{
    auto sink = std::make_shared<RecordingSink>(TMKLogger::logsMessages);
    Tamsel::setLogger(sink);
    struct Row {
        const char* path;
        const char* file;
    };
    for (const Row& row : {
             Row{"/a/b/name.ext", "name.ext"},
             Row{"name.ext", "name.ext"},
             Row{"file:///src/kit/Keychain.cpp", "Keychain.cpp"},
             Row{"/src/My%20File.cpp", "My File.cpp"},
             Row{"/src/folder/", "folder"},
             Row{"/a/b c/name.ext", ""}, // a blank: no URI reference
             Row{"/a/100%/name.ext", ""},
             Row{"", ""},
         }) {
        sink->calls.clear();
        Tamsel::logWithLevel(1, "m", "f", row.path, 1); // the facade applies no level filter
        ASSERT_EQ(sink->calls.size(), 1u);
        EXPECT_EQ(sink->calls[0], std::string("message 1 m f [") + row.file + "] 1") << row.path;
    }
}

TEST(LogEnumerations, RawValuesAndDescriptions)
{
    EXPECT_EQ(logLevel(0), std::nullopt);
    EXPECT_EQ(logLevel(6), std::nullopt);
    EXPECT_EQ(logLevel(4), LogLevel::warning);
    EXPECT_LT(LogLevel::debug, LogLevel::info);
    EXPECT_EQ(description(LogLevel::trace), "Trace");
    EXPECT_EQ(logEventType(-1), std::nullopt);
    EXPECT_EQ(logEventType(4), std::nullopt);
    EXPECT_EQ(logEventType(3), LogEventType::tirrow);
    EXPECT_EQ(description(LogEventType::health), "Health");
}

namespace {

// The default sink writing into a file of the test's own.
class DefaultLoggerTest : public ::testing::Test {
protected:
    DefaultLoggerTest()
        : file_(::open((folder_.path() / "out.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600))
        , logger(file_)
    {
    }
    ~DefaultLoggerTest() override { ::close(file_); }
    std::string written() const
    {
        std::ifstream in(folder_.path() / "out.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    testsupport::TempFolder folder_;
    int file_;

protected:
    DefaultLogger logger;
};

} // namespace

TEST_F(DefaultLoggerTest, WritesTheExactLines)
{
    for (std::int64_t level : {1, 2}) {
        logger.logWithSeverity(level, "quiet", "f()", "/x/y.cpp", 1);
    }
    for (std::int64_t level : {3, 4, 5, 9}) {
        logger.logWithSeverity(level, "said", "run()", "/src/kit/File.cpp", 42);
    }
    logger.logEventWithType(0, "launch", std::nullopt);
    logger.logEventWithType(2, "battery", Attributes{});
    logger.logErrorWithCode(7, std::nullopt);
    logger.logErrorWithCode(
        8, Attributes{{"name", std::string("a \"b\" \\ c")}, {"count", std::int64_t{3}}, {"ratio", 2.0}, {"on", true}});
    const std::string said = "[TamselKit] File.cpp:42 run() | said\n";
    EXPECT_EQ(written(),
        said + said + said + said + "[TamselKit] [\"User\"] Event: launch, Attributes: nil\n"
            + "[TamselKit] [\"Health\"] Event: battery, Attributes: Optional(\"[:]\")\n"
            + "[TamselKit] Error: 7, Attributes: nil\n"
            + R"([TamselKit] Error: 8, Attributes: Optional("[\"name\": \"a \\\"b\\\" \\\\ c\", \"count\": 3, \"ratio\": 2.0, \"on\": true]"))"
            + "\n");
}

TEST_F(DefaultLoggerTest, LinesOfThreadsPrintingAtOnceStayWhole)
{
    constexpr int kThreads = 4, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i) {
                logger.logWithSeverity(3, std::string(200, static_cast<char>('a' + t)), "f", "/F.cpp", t);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::map<std::string, int> counts;
    std::istringstream lines(written());
    for (std::string line; std::getline(lines, line);) {
        ++counts[line];
    }
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(kThreads));
    for (const auto& [line, count] : counts) {
        EXPECT_EQ(count, kLines) << line.substr(0, 30);
    }
}
