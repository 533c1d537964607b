#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/logging/FileAppender.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "foundation/logging/tests/writer/LogWriterSettings.h"
#include "testsupport/FullDisk.h"
#include "testsupport/TempFolder.h"

using namespace foundation::logging;
using namespace logtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

extern char** environ;

namespace {

std::string contentsOf(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The writer's log files and whether each is one JSON array.
std::vector<std::string> unparsableFiles(const fs::path& folder)
{
    std::vector<std::string> bad;
    for (const auto& item : fs::directory_iterator(folder)) {
        const auto name = item.path().filename().string();
        if (!name.starts_with("Writer~") || !name.ends_with(".json")) {
            continue;
        }
        auto text = contentsOf(item.path());
        boost::json::error_code error;
        auto value = boost::json::parse(text, error);
        if (error || !value.is_array()) {
            bad.push_back(name + ": " + text.substr(0, 200));
        }
    }
    return bad;
}

// The LogWriter program, which forks the writers that the tests kill.
class Writers {
public:
    Writers(const fs::path& folder, const char* mode)
    {
        int commands[2];
        int replies[2];
        if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(replies, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, commands[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, replies[1], STDOUT_FILENO);
        std::string program = VITRANE_LOG_WRITER;
        std::string where = folder.string();
        std::string how = mode;
        char* arguments[] = {program.data(), where.data(), how.data(), nullptr};
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(commands[0]);
        ::close(replies[1]);
        commands_ = commands[1];
        replies_ = replies[0];
    }
    ~Writers()
    {
        kill();
        ::close(commands_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        ::close(replies_);
    }
    Writers(const Writers&) = delete;
    Writers& operator=(const Writers&) = delete;

    // Starts a writer; true once its first entry is on disk.
    bool start()
    {
        if (pid_ <= 0 || ::write(commands_, "\n", 1) != 1) {
            return false;
        }
        auto line = readLine();
        if (!line.starts_with("ready ")) {
            return false;
        }
        writer_ = std::stoi(line.substr(6));
        return true;
    }

    // Kills the writer and waits until it is gone.
    void kill()
    {
        if (writer_ > 0) {
            ::kill(writer_, SIGKILL);
            writer_ = -1;
            EXPECT_EQ(readLine(), "gone");
        }
    }

private:
    std::string readLine()
    {
        std::string line;
        char c = 0;
        pollfd watched{replies_, POLLIN, 0};
        while (::poll(&watched, 1, 20000) == 1 && ::read(replies_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

    pid_t pid_ = -1;
    pid_t writer_ = -1;
    int commands_ = -1;
    int replies_ = -1;
};

struct FileAppenderSafetyTest : ::testing::Test, IsolatedLogging {
    // A tmpfs where the test may mount one: without waits for the disk, the
    // moments between the steps of beginning a file are a larger share of
    // the writer's time, so more kills land in them.
    testsupport::FullDisk disk{256 << 20};
    fs::path logs = disk.path() / "logs";

    // Opens the files again as the next start of the program does, with one entry.
    void restart(int n)
    {
        auto appender = FileAppender::make(logwriter::settings(logs));
        appender->append(std::make_shared<const Entry>(Context{}, logwriter::entry(n)), nullptr);
    }

    std::vector<fs::path> logFiles()
    {
        std::vector<fs::path> files;
        for (const auto& item : fs::directory_iterator(logs)) {
            if (item.path().extension() == ".json") {
                files.push_back(item.path());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }
};

} // namespace

TEST_F(FileAppenderSafetyTest, EveryFileParsesAfterWritersAreKilledAtRandomMoments)
{
    // A writer writes and begins files without pause, so a few milliseconds
    // already cover many moments of its work; the writer program prepares
    // each writer ahead, so a kill costs little more than the writing.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delay(0, 4000);
    const auto started = std::chrono::steady_clock::now();
    int kills = 0;
    Writers writers(logs, "steady");
    // 300 kills take about 75 s on a machine three times over-subscribed; the
    // time limit keeps a machine slower still inside the test's time-out. A
    // third of them still lands in every stage of the writer's work (a busy
    // development machine made 138), so that is the floor.
    for (; kills < 300 && std::chrono::steady_clock::now() - started < 105s; ++kills) {
        ASSERT_TRUE(writers.start()) << "the writer did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        writers.kill();
        restart(-kills);
        auto bad = unparsableFiles(logs);
        ASSERT_TRUE(bad.empty()) << "after kill " << kills << ": " << bad.front();
    }
    EXPECT_GE(kills, 100) << "in " << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
                          << " s";
    // No file begun by a killed writer is left half made beside the log files.
    for (const auto& item : fs::directory_iterator(logs)) {
        EXPECT_EQ(item.path().extension(), ".json") << item.path();
    }
}

TEST_F(FileAppenderSafetyTest, EntryCutShortByAKillIsTakenBackAtTheNextStart)
{
    // A write of 48 MB goes on long enough to be killed in its middle.
    Writers writers(logs, "large");
    for (int attempt = 0; attempt < 5; ++attempt) {
        fs::remove_all(logs);
        ASSERT_TRUE(writers.start());
        ASSERT_EQ(logFiles().size(), 1u);
        const auto file = logFiles().front();
        const auto before = fs::file_size(file);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (fs::file_size(file) < before + (1 << 20) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        writers.kill();
        const auto size = fs::file_size(file);
        if (size <= before || size >= before + (48 << 20)) {
            continue; // not begun or already finished when killed (a busy machine): try again
        }
        restart(2);
        ASSERT_EQ(logFiles().size(), 1u);
        EXPECT_EQ(contentsOf(file), "[" + logwriter::entry(0) + "," + logwriter::entry(2) + "]");
        return;
    }
    GTEST_SKIP() << "no large write could be killed in its middle";
}

TEST_F(FileAppenderSafetyTest, FullDiskTakesBackTheCutEntryAndReportsOnce)
{
    testsupport::FullDisk disk;
    auto settings = logwriter::settings(disk.path() / "logs");
    settings.maxFileSize = 1 << 20;
    auto appender = FileAppender::make(settings);
    auto append = [&](int n, std::size_t length) {
        appender->append(std::make_shared<const Entry>(Context{}, logwriter::entry(n, length)), nullptr);
    };
    append(1, 10);
    const auto file = *appender->currentFile();
    const std::string first = "[" + logwriter::entry(1, 10) + "]";
    ASSERT_EQ(contentsOf(file), first);

    disk.fill();
    // Larger than what is left of the file's page and than the size limit.
    append(2, 3 * testsupport::FullDisk::fillLimit);
    append(3, 3 * testsupport::FullDisk::fillLimit);
    EXPECT_EQ(contentsOf(file), first);
    ASSERT_EQ(reports->count(), 1u) << "reported once while the disk stays full";
    EXPECT_TRUE(reports->messages()[0].starts_with("Unable to write to file: "));

    disk.free();
    append(4, 3 * testsupport::FullDisk::fillLimit);
    append(5, 10);
    EXPECT_EQ(contentsOf(file),
        "[" + logwriter::entry(1, 10) + "," + logwriter::entry(4, 3 * testsupport::FullDisk::fillLimit) + ","
            + logwriter::entry(5, 10) + "]");
    EXPECT_EQ(reports->count(), 1u);
}
