#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "foundation/logging/ConsoleAppender.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/PrivateFolder.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "platform/time/Clock.h"

using namespace foundation::logging;
using namespace logtest;

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs each test against its own manager and temporary folder.
struct LogTest : ::testing::Test, IsolatedLogging { };

} // namespace

TEST(Log, StartsWithTheSharedManagerAndTheRoot)
{
    ConsoleCapture console;
    EXPECT_EQ(Log::logManager(), LogManager::shared());
    EXPECT_TRUE(Log::name().isRoot());
    ASSERT_TRUE(Log::info("through the shared root"));
    flushLogging();
    EXPECT_EQ(console.output.text(), "through the shared root\n");
}

TEST_F(LogTest, InfoUnderTheRootPrintsThroughTheInitialConsole)
{
    auto entry = Log::info("started");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->context().level, Level::info);
    EXPECT_EQ(entry->context().file, "LogTests");
    flushLogging();
    EXPECT_EQ(console.output.text(), "started\n");
    Log::error([] { return std::string("broken"); });
    flushLogging();
    EXPECT_EQ(console.error.text(), "broken\n");
}

TEST_F(LogTest, UnregisteredNameOrDisabledLevelNeverBuildsTheMessage)
{
    int built = 0;
    auto message = [&] {
        ++built;
        return std::string("m");
    };
    // An ancestor has a logger, but only the exact name is looked up.
    EXPECT_FALSE(Log::fatal(LogName("not.registered"), message));
    EXPECT_FALSE(Log::log(Level::fatal, *manager, LogName("not.registered"), true, message));

    LogName name("feature");
    manager->registerLogger(name, Configuration::make(Level::info, {}), MutexPolicy::none());
    EXPECT_FALSE(Log::debug(name, message));
    EXPECT_EQ(built, 0);

    auto forced = Log::debug(*manager, name, true, message);
    ASSERT_TRUE(forced);
    EXPECT_TRUE(forced->context().forced);
    EXPECT_EQ(forced->context().level, Level::debug);
    EXPECT_EQ(built, 1);

    manager->updateLogger(name, Configuration::make(Level::fatal, {}), MutexPolicy::none());
    EXPECT_TRUE(Log::fatal(name, message));
    EXPECT_FALSE(Log::error(name, message));
    EXPECT_EQ(built, 2);
}

TEST_F(LogTest, ConfigureChangesTheTargetOfLaterCalls)
{
    LogName name("app.session");
    auto journal = std::make_shared<Journal>();
    manager->registerLogger(name,
        Configuration::make(Level::trace, {std::make_shared<RecordingAppender>("session", journal)}, nullptr, false),
        MutexPolicy::none());
    Log::setName(name);
    EXPECT_EQ(Log::name(), name);
    EXPECT_EQ(Log::logManager(), manager);
    Log::verbose("one");
    EXPECT_EQ(journal->order(), std::vector<std::string>{"session"});
    Log::setName(LogName("app.unknown"));
    EXPECT_FALSE(Log::fatal("two"));
    EXPECT_EQ(journal->records.size(), 1u);
}

TEST_F(LogTest, FailureReportWithoutErrorOrMessageShowsNA)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    Log::reportError(*manager, std::nullopt, std::nullopt, CallSite("/src/TolvarLogger/Thing.cpp", "run()", 42));

    const std::string expected = std::string(35, '#') + " TolvarLogger Error " + std::string(35, '#')
        + "\n# DATE:\t\t2023-11-14 22:13:20\n# FILE:\t\t/src/TolvarLogger/Thing.cpp\n# FUNCTION:\trun()\n# "
          "LINE:\t\t42"
          "\n# ERROR:\t\tN/A\n# MESSAGE:\tN/A\n"
        + std::string(89, '#') + "\n\n";
    EXPECT_EQ(console.error.text(), expected);
    ASSERT_EQ(reports->received.size(), 1u);
    const auto& [error, file] = reports->received[0];
    EXPECT_FALSE(error.isWrapped());
    EXPECT_EQ(error.context().file, "/src/TolvarLogger/Thing.cpp");
    EXPECT_EQ(error.context().line, 42);
    EXPECT_EQ(error.context().message, std::nullopt);
    EXPECT_EQ(readFile(file), expected);
    EXPECT_EQ(file.parent_path(), errorLogFolderPath());
    EXPECT_EQ(file.parent_path().parent_path(), temporary.path());
    EXPECT_EQ(file.filename().string().rfind("com.vastel.ozt.tolvar.TolvarLogger.Error~", 0), 0u);
}

TEST_F(LogTest, TwoReportsWriteTwoFilesAndErrorsTravelAsLogError)
{
    Log::reportError(std::runtime_error("disk full"), "Unable to write");
    auto given = LogError::unspecified({"A.cpp", "f()", 1, "inner"});
    Log::reportError(given, "outer");
    ASSERT_EQ(reports->received.size(), 2u);
    const auto& [wrapped, first] = reports->received[0];
    const auto& [passed, second] = reports->received[1];
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
    ASSERT_TRUE(wrapped.isWrapped());
    EXPECT_EQ(wrapped.underlying()->description(), "disk full");
    EXPECT_EQ(wrapped.context().message, "Unable to write");
    // A LogError is passed on as it is, not wrapped again.
    EXPECT_FALSE(passed.isWrapped());
    EXPECT_EQ(passed.context().message, "inner");
    EXPECT_NE(console.error.text().find("# ERROR:\t\tdisk full\n# MESSAGE:\tUnable to write\n"), std::string::npos);

    // Only this user can enter the folder, and the files are private.
    struct stat status { };
    ASSERT_EQ(::lstat(first.parent_path().c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(first.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // No side files are left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(first.parent_path()), {}), 2);
}

TEST_F(LogTest, FailedSaveIsPrintedAndHandlersAreNotTold)
{
    // Someone else's symbolic link where the private folder belongs.
    auto decoy = temporary.path() / "decoy";
    std::filesystem::create_directory(decoy);
    std::filesystem::create_directory_symlink(decoy, errorLogFolderPath());
    Log::reportError(std::nullopt, "lost");
    EXPECT_TRUE(reports->received.empty());
    EXPECT_TRUE(std::filesystem::is_empty(decoy));
    auto text = console.error.text();
    EXPECT_NE(text.find("# MESSAGE:\tlost\n"), std::string::npos);
    EXPECT_NE(text.find("Failed to save error log due to unexpected error: "), std::string::npos);
}

TEST(PrivateFolder, RefusesFilesLinksAndTightensItsOwnFolder)
{
    ScopedTemporaryDirectory temporary;
    auto plainFile = temporary.path() / "file";
    std::ofstream(plainFile) << "x";
    EXPECT_TRUE(PrivateFolder::open(plainFile).isFailure());

    auto target = temporary.path() / "target";
    std::filesystem::create_directory(target);
    std::filesystem::create_directory_symlink(target, temporary.path() / "link");
    EXPECT_TRUE(PrivateFolder::open(temporary.path() / "link").isFailure());

    auto loose = temporary.path() / "loose";
    std::filesystem::create_directory(loose);
    std::filesystem::permissions(loose, std::filesystem::perms::all);
    auto folder = PrivateFolder::open(loose);
    ASSERT_TRUE(folder.isSuccess()) << folder.error();
    EXPECT_EQ(std::filesystem::status(loose).permissions(), std::filesystem::perms::owner_all);

    // New files never replace an existing name or follow a link.
    std::filesystem::create_symlink(target / "planted", loose / "taken");
    EXPECT_TRUE(folder.value().writeNewFile("taken", "data").isFailure());
    EXPECT_FALSE(std::filesystem::exists(target / "planted"));
    auto written = folder.value().writeNewFile("fresh", "data");
    ASSERT_TRUE(written.isSuccess()) << written.error();
    EXPECT_EQ(readFile(written.value()), "data");
    EXPECT_TRUE(folder.value().writeNewFile("../escape", "data").isFailure());
}

TEST(PrivateFolder, RefusesAFolderOfAnotherUser)
{
    if (::geteuid() == 0) {
        // As root: a folder owned by another account.
        ScopedTemporaryDirectory temporary;
        auto foreign = temporary.path() / "foreign";
        std::filesystem::create_directory(foreign);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_TRUE(PrivateFolder::open(foreign).isFailure());
    } else {
        // As a user: the root-owned file-system root.
        EXPECT_TRUE(PrivateFolder::open("/").isFailure());
    }
}

TEST_F(LogTest, BrokenStandardErrorReportsOnceWithoutRecursion)
{
    // A descriptor that cannot be written: every write to "standard error" fails.
    int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    auto broken = std::make_shared<SynchronizedTextOutputStream>(readOnly);
    auto previous = SynchronizedTextOutputStream::setStandardError(broken);

    broken->write("hello");
    // The stream reported its failed write once; the report's own banner
    // write failed too and was not reported again.
    ASSERT_EQ(reports->received.size(), 1u);
    const auto& [error, file] = reports->received[0];
    ASSERT_TRUE(error.isWrapped());
    EXPECT_EQ(error.context().file, "TolvarLogger/Utilities/SynchronizedTextOutputStream");
    EXPECT_EQ(error.context().function, "write(_:)");
    EXPECT_EQ(error.context().message, "Unable to write data to SynchronizedTextOutputStream");
    ASSERT_NE(error.underlying()->as<std::error_code>(), nullptr);
    EXPECT_EQ(error.underlying()->as<std::error_code>()->value(), EBADF);
    EXPECT_NE(readFile(file).find("Unable to write data to SynchronizedTextOutputStream"), std::string::npos);

    // A failure report while standard error is broken ends normally.
    Log::reportError(std::nullopt, "direct");
    EXPECT_EQ(reports->received.size(), 2u);
    EXPECT_FALSE(Log::isReportingError());

    SynchronizedTextOutputStream::setStandardError(previous);
    ::close(readOnly);
}
