// The program under a service manager, as the real program meets one: the manager's notification
// socket (READY=1 at the first frame, WATCHDOG=1 from the main loop, STOPPING=1 at the end), and
// the run mark that tells the next start how the last run ended.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <csignal>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/program/StartupFolders.h"
#include "app/program/tests/ProgramTestSupport.h"
#include "app/program/tests/RoadSupport.h"
#include "foundation/coding/Coding.h"
#include "testsupport/NotifySocket.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;

using namespace programtests;

namespace {

fs::path runMarkIn(const fs::path& home)
{
    return home / "Documents/PLNPersistentData/RunMark.json";
}

// Waits until the run's own streams (the log files of a home hold every run's lines) hold `text`.
bool runSays(const fs::path& output, const std::string& text, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (fileText(output).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace

// Under a manager with a 0.3 s watchdog: a ping as the main loop starts, READY=1 once the first
// frame of the landing page is drawn (its line already written), pings while the program runs, and
// on SIGTERM STOPPING=1 as the last word of a clean end.
TEST(ProgramService, ReadyAtTheFirstFramePingsWhileRunningAndStoppingAtTheEnd)
{
    testsupport::TempFolder home("vitrane-service");
    testsupport::NotifySocket manager;
    ASSERT_TRUE(manager.bound());
    const auto output = home.path() / "output.txt";
    const pid_t program
        = startProgram(home.path(), output, builderPreviewArguments(copyExampleAsBuilderPreview(home.path())),
            {{"NOTIFY_SOCKET", manager.path()}, {"WATCHDOG_USEC", "300000"}});
    ASSERT_GT(program, 0);

    std::vector<std::string> messages;
    std::string writtenAtReady;
    std::size_t pingsAfterReady = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (pingsAfterReady < 3 && std::chrono::steady_clock::now() < end) {
        const auto message = manager.next();
        if (!message)
            continue;
        messages.push_back(*message);
        if (*message == "READY=1")
            writtenAtReady = fileText(output);
        else if (*message == "WATCHDOG=1" && !writtenAtReady.empty())
            ++pingsAfterReady;
    }
    ASSERT_EQ(pingsAfterReady, 3u) << programOutput(output);
    EXPECT_EQ(messages.front(), "WATCHDOG=1");
    EXPECT_NE(writtenAtReady.find("First frame of page Home at "), std::string::npos) << writtenAtReady;

    kill(program, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    for (auto message = manager.next(); message; message = manager.next())
        messages.push_back(*message);
    const std::string text = programOutput(output);
    EXPECT_EQ(messages.back(), "STOPPING=1") << text;
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "READY=1"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "STOPPING=1"), 1);
    for (const auto& message : messages)
        EXPECT_TRUE(message == "READY=1" || message == "WATCHDOG=1" || message == "STOPPING=1") << message;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
}

// A start whose settings file does not read (here, cut short): the file is set aside, the device
// is new again, and without a sign-on service the start cannot go on and says why in an alert. The
// alert is what it shows: READY=1 once it is drawn, so the service does not stay "activating".
TEST(ProgramService, AStartThatShowsOnlyAnAlertIsReadyOnceTheAlertIsDrawn)
{
    testsupport::TempFolder home("vitrane-service-alert");
    const auto defaults = home.path() / ".config/vitrane/defaults";
    fs::create_directories(defaults);
    std::ofstream(defaults / "com.vastel.ozt.VitraneApp.json", std::ios::binary) << R"({"deviceID": "A1)";
    testsupport::NotifySocket manager;
    ASSERT_TRUE(manager.bound());
    const auto output = home.path() / "output.txt";
    struct Stopped {
        pid_t program;
        ~Stopped()
        {
            if (program > 0)
                stopProgram(program);
        }
    } program{startProgram(home.path(), output, {}, {{"NOTIFY_SOCKET", manager.path()}})};
    ASSERT_GT(program.program, 0);

    std::string writtenAtReady;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (writtenAtReady.empty() && std::chrono::steady_clock::now() < end) {
        const auto message = manager.next();
        if (message && *message == "READY=1")
            writtenAtReady = programOutput(output);
    }
    ASSERT_FALSE(writtenAtReady.empty()) << "no READY=1\n" << programOutput(output);
    EXPECT_NE(writtenAtReady.find("Presenting alert: "), std::string::npos) << writtenAtReady;
    EXPECT_EQ(writtenAtReady.find("First frame of page"), std::string::npos) << writtenAtReady;
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(defaults))
        setAside = setAside || entry.path().filename().string().starts_with("com.vastel.ozt.VitraneApp.json.corrupt-");
    EXPECT_TRUE(setAside);
}

// A run killed at once (as by the out-of-memory killer) leaves its mark saying it was still going:
// the next start says so, with when that run started and its process, once on the terminal (the
// service manager's journal) and in the log. A run that ends by itself leaves none to say.
TEST(ProgramRunMark, AStartAfterAKilledRunSaysItEndedUncleanlyAndAfterACleanEndSaysNothing)
{
    testsupport::TempFolder home("vitrane-runmark");
    const auto arguments = builderPreviewArguments(copyExampleAsBuilderPreview(home.path()));
    const auto mark = runMarkIn(home.path());
    const std::string said = "The last run ended uncleanly";
    const auto shown = [](const fs::path& output) {
        return runSays(output, "First frame of page Home at ", std::chrono::seconds(120));
    };

    const auto killedOutput = home.path() / "killed.txt";
    const pid_t killed = startProgram(home.path(), killedOutput, arguments);
    ASSERT_GT(killed, 0);
    ASSERT_TRUE(shown(killedOutput)) << programOutput(killedOutput);
    EXPECT_EQ(programOutput(killedOutput).find(said), std::string::npos) << programOutput(killedOutput);
    // Running, with the process and its start, the user's alone.
    const auto written = boost::json::parse(fileText(mark)).as_object();
    EXPECT_EQ(written.at("state").as_string(), "running");
    EXPECT_EQ(written.at("process").to_number<pid_t>(), killed);
    struct stat status { };
    ASSERT_EQ(::stat(mark.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);

    const auto nextOutput = home.path() / "next.txt";
    const pid_t next = startProgram(home.path(), nextOutput, arguments);
    ASSERT_GT(next, 0);
    ASSERT_TRUE(shown(nextOutput)) << fileText(nextOutput);
    const std::string line = said + " (it started at " + std::string(written.at("started").as_string()) + " as process "
        + std::to_string(killed) + ")";
    EXPECT_EQ(occurrences(fileText(nextOutput), line), 1u) << fileText(nextOutput);
    EXPECT_NE(logsText(home.path(), ".", "Console").find(line), std::string::npos);
    const int nextStatus = stopProgram(next);
    EXPECT_TRUE(WIFEXITED(nextStatus) && WEXITSTATUS(nextStatus) == 0) << "wait status " << nextStatus << "\n"
                                                                       << fileText(nextOutput);
    const auto ended = boost::json::parse(fileText(mark)).as_object();
    EXPECT_EQ(ended.at("state").as_string(), "ended");
    EXPECT_EQ(ended.at("process").to_number<pid_t>(), next);

    const auto lastOutput = home.path() / "last.txt";
    const pid_t last = startProgram(home.path(), lastOutput, arguments);
    ASSERT_GT(last, 0);
    ASSERT_TRUE(shown(lastOutput)) << fileText(lastOutput);
    stopProgram(last);
    EXPECT_EQ(fileText(lastOutput).find(said), std::string::npos) << fileText(lastOutput);
    // Nothing but the mark beside it of the writes.
    for (const auto& entry : fs::directory_iterator(mark.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("RunMark.json.tmp"), std::string::npos) << entry.path();
}

// What a start reads of the mark the last run left, and writes of its own: only a mark that reads
// and says running tells of an unclean end; a mark too large or behind a link is not read; what a
// write cut short left beside it goes; the mark written says running with this process, 0600, and
// an end writes ended with the same start.
TEST(RunMark, AStartReadsOnlyAMarkSayingRunningAndWritesItsOwn)
{
    using vitrane::app::RunState;
    testsupport::TempFolder folder("vitrane-runmark");
    const auto file = folder.path() / "RunMark.json";
    const std::string running = R"({"state":"running","process":4242,"started":"2024-05-01T13:45:12Z"})";
    struct Case {
        const char* name;
        std::function<void()> leave;
        bool unclean;
    };
    const auto write = [&](const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    };
    const std::vector<Case> cases{
        {"no mark", [] {}, false},
        {"running", [&] { write(file, running); }, true},
        {"ended", [&] { write(file, R"({"state":"ended","process":4242,"started":"2024-05-01T13:45:12Z"})"); }, false},
        {"not a mark", [&] { write(file, R"({"state":"running"})"); }, false},
        {"no JSON", [&] { write(file, "running"); }, false},
        {"too large", [&] { write(file, running + std::string(8192, ' ')); }, false},
        {"a link to a running mark",
            [&] {
                write(folder.path() / "elsewhere.json", running);
                fs::create_symlink(folder.path() / "elsewhere.json", file);
            },
            false},
    };
    for (const auto& tested : cases) {
        SCOPED_TRACE(tested.name);
        fs::remove(file);
        tested.leave();
        write(folder.path() / "RunMark.json.tmp-Ab12Cd", "cut short");
        const auto start = vitrane::app::markRunStarted(file);
        EXPECT_FALSE(start.failure);
        EXPECT_EQ(start.uncleanEnd.has_value(), tested.unclean);
        if (start.uncleanEnd)
            EXPECT_EQ(vitrane::app::uncleanEndLine(*start.uncleanEnd),
                "The last run ended uncleanly (it started at 2024-05-01T13:45:12Z as process 4242)");
        EXPECT_FALSE(fs::exists(folder.path() / "RunMark.json.tmp-Ab12Cd"));
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        const auto written = foundation::coding::decode<vitrane::app::RunMark>(fileText(file));
        ASSERT_TRUE(written.isSuccess());
        EXPECT_EQ(written.value(), start.current);
        EXPECT_EQ(written.value().state, RunState::running);
        EXPECT_EQ(written.value().process, ::getpid());
    }
    const auto start = vitrane::app::markRunStarted(file);
    EXPECT_FALSE(vitrane::app::markRunEnded(file, start.current));
    auto ended = start.current;
    ended.state = RunState::ended;
    EXPECT_EQ(foundation::coding::decode<vitrane::app::RunMark>(fileText(file)).value(), ended);
    EXPECT_FALSE(vitrane::app::markRunStarted(file).uncleanEnd);
    // A folder that is not there: nothing read, the failure said.
    EXPECT_TRUE(vitrane::app::markRunStarted(folder.path() / "missing" / "RunMark.json").failure);
}

// A device registered with the content server (signed on, its package downloaded and installed),
// killed at once, as the service manager then starts it again: without the builder's arguments, it
// shows its installed package again through the recovery sequence, asks the server for no sign-on
// and no authorisation, and says how the last run ended. The environment is named again as the
// device's settings would hold it.
TEST(ProgramRestart, AKilledRegisteredDeviceShowsItsInstalledPackageAgainWithoutSignOn)
{
    testsupport::TempFolder folder("vitrane-restart");
    contentserver_tests::ServerProgram server(
        VITRANE_CONTENTSERVER_PATH, folder.path() / "server", {"--package", VITRANE_EXAMPLE_PACKAGE});
    const auto signedOn = signedOnRoadLaunch(server, folder.path());
    ASSERT_TRUE(signedOn) << fileText(server.output());
    const auto& launch = *signedOn;
    const auto home = folder.path() / "home";

    const auto registeredOutput = home / "registered.txt";
    const pid_t registered = startProgram(home, registeredOutput, launch.arguments, launch.environment);
    ASSERT_GT(registered, 0);
    const bool shown = waitForOutput(registeredOutput, "First frame of page Home at ", std::chrono::seconds(180))
        && waitForOutput(registeredOutput, "Completed sequence registration", std::chrono::seconds(60));
    if (!shown)
        stopProgram(registered);
    ASSERT_TRUE(shown) << programOutput(registeredOutput) << fileText(server.output());
    kill(registered, SIGKILL);
    waitpid(registered, nullptr, 0);
    const auto asked = [&](const std::string& request) { return occurrences(fileText(server.output()), request); };
    const auto signOns = asked("/signon");
    const auto authorisations = asked("POST /api/v1/authenticate");
    ASSERT_EQ(authorisations, 1u) << fileText(server.output());

    // The road registers the device as a builder's preview on the device, whose start goes back
    // to the sign-on by design; a store's own registration writes that it is none.
    const auto settings = home / ".config/vitrane/defaults/com.vastel.ozt.VitraneApp.json";
    auto stored = boost::json::parse(fileText(settings)).as_object();
    ASSERT_TRUE(stored.contains("isPreviewingPackage")) << stored;
    stored["isPreviewingPackage"] = false;
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << boost::json::serialize(stored);

    const auto againOutput = home / "again.txt";
    const pid_t again = startProgram(home, againOutput, {"-selectedEnvironment", "QA"}, launch.environment);
    ASSERT_GT(again, 0);
    const bool shownAgain = runSays(againOutput, "First frame of page Home at ", std::chrono::seconds(120));
    const int status = stopProgram(again);
    const std::string text = programOutput(againOutput);
    EXPECT_TRUE(shownAgain) << text;
    EXPECT_NE(fileText(againOutput).find("The last run ended uncleanly (it started at "), std::string::npos) << text;
    EXPECT_NE(text.find("starting task: validateDeviceHeartbeat"), std::string::npos) << text;
    EXPECT_EQ(asked("/signon"), signOns) << fileText(server.output());
    EXPECT_EQ(asked("POST /api/v1/authenticate"), authorisations) << fileText(server.output());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "\n" << text;
}
