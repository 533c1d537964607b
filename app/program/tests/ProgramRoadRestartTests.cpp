// A device of the road started again: the program registered once with the content server program,
// ended, and started again as a store starts it each morning, against the server resumed on the
// state it kept (scripts/run.sh --road --resume). It shows its package without staff, and the
// screensaver plays the clip the content check downloads from the server, which the program trusts
// through the deployment's roots as it does for the package.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/program/tests/HeadlessPage.h"
#include "app/program/tests/PageCapture.h"
#include "app/program/tests/ProgramTestSupport.h"
#include "app/program/tests/RoadSupport.h"
#include "testsupport/BlueZStandIn.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/AtspiReader.h"
#include "testsupport/gtk/WindowTestSupport.h"

// Last: the X11 macros (None, Status, Bool) would reach the headers after it.
#include "app/program/tests/XConnection.h"

using namespace programtests;
namespace fs = std::filesystem;
using platform::ui::Color;
using platform::ui::Rect;

namespace {

using Clock = std::chrono::steady_clock;

// Presses the first button with this name once the program's tree shows it; `meanwhile` runs
// before each read (the tablet's advertisements). Whether it was pressed.
bool pressWhenShown(testsupport::gtk::AtspiReader& reader, pid_t program, const std::string& name,
    const std::function<void()>& meanwhile = {})
{
    const auto tree = readProgramUntil(
        reader, program,
        [&](const testsupport::gtk::AtspiNode& node) {
            if (meanwhile)
                meanwhile();
            return node.find("button", name) != nullptr;
        },
        std::chrono::seconds(60));
    return tree && tree->find("button", name) && reader.doAction(*tree->find("button", name), "element.press");
}

} // namespace

// The device registers on the road (the test user of automated runs signs on, staff sync the
// planogram in the administration window and install); the program and the server end. The server
// resumes its state; the program, started again with nothing but its environment, shows the
// installed landing page without opening the sign-on window or authorising again. A content check
// downloads the server's clip over TLS verified against the deployment's roots, and idle, the
// screensaver plays it.
TEST(ProgramRoad, ARegisteredDeviceStartedAgainShowsItsPackageWithoutSignOnAndItsScreensaverPlaysTheServersClip)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    XConnection x;
    ASSERT_TRUE(x.display());
    testsupport::TempFolder folder("vitrane-road-restart");
    // The example package with a short idle time-out, and the example's attract loop as the
    // server's media.
    const auto served = folder.path() / "served" / "Example.qvpkg";
    fs::create_directories(served.parent_path());
    fs::copy(VITRANE_EXAMPLE_PACKAGE, served, fs::copy_options::recursive);
    ASSERT_TRUE(shortenAppTimeout(served, 10));
    const auto loop = fs::path(VITRANE_EXAMPLE_PACKAGE).parent_path() / "AttractLoop";
    std::vector<std::string> serverArguments{"--package", served.string(), "--media",
        (loop / "evening-bars.webm").string(), "--playlist", (loop / "playlist.json").string(), "--check-interval",
        "20"};
    auto server = std::make_unique<contentserver_tests::ServerProgram>(
        VITRANE_CONTENTSERVER_PATH, folder.path() / "server", serverArguments);

    StoreBus bus;
    ASSERT_NO_FATAL_FAILURE(startStoreBus(bus, folder.path()));
    const auto home = folder.path() / "home";
    fs::create_directories(home);
    const auto firstOutput = home / "first-output.txt";
    std::string firstServerOutput;
    {
        // Staff sign on (the test user of automated runs, without the window), sync the planogram
        // the tablet beams in the administration window and install: the device registers.
        const auto ticket = serverSignOnTicket(*server);
        ASSERT_TRUE(ticket) << fileText(server->output());
        const auto resources = resourcesNamingServer(folder.path() / "resources", *server, ticket);
        StopAtEnd first{startProgram(home, firstOutput, {"-selectedEnvironment", "QA", "-isExecutingTest", "YES"},
            {{"VITRANE_APP_RESOURCES", resources.string()}, {"VITRANE_DEPLOYMENT_DIR", server->deployment().string()},
                {"DBUS_SYSTEM_BUS_ADDRESS", bus.address}})};
        ASSERT_GT(first.program, 0);
        ASSERT_TRUE(x.waitForWindow(first.program, "Settings", std::chrono::seconds(180)))
            << "the administration window did not open\n"
            << programOutput(firstOutput);
        // The accessibility bus starts on demand: a busy machine may answer the first call late.
        std::unique_ptr<testsupport::gtk::AtspiReader> reader;
        const auto connectedBy = Clock::now() + std::chrono::seconds(30);
        while (!(reader = testsupport::gtk::AtspiReader::connect()) && Clock::now() < connectedBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(reader) << "no accessibility bus in this session";
        ASSERT_TRUE(pressWhenShown(*reader, first.program, "Content")) << programOutput(firstOutput);
        ASSERT_TRUE(pressWhenShown(*reader, first.program, "Sync…")) << programOutput(firstOutput);
        ASSERT_TRUE(pressWhenShown(*reader, first.program, "Next", [&] { bus.bluetooth->advertise(-30); }))
            << programOutput(firstOutput);
        ASSERT_TRUE(pressWhenShown(*reader, first.program, "Install")) << programOutput(firstOutput);
        resetDisplayIdleTime();
        ASSERT_TRUE(waitForOutput(firstOutput, "Register device success", std::chrono::seconds(120)))
            << programOutput(firstOutput) << fileText(server->output());
        ASSERT_TRUE(waitForOutput(firstOutput, "First frame of page Home at ", std::chrono::seconds(120)))
            << programOutput(firstOutput);
        ASSERT_TRUE(server->waitForOutput("GET /cdn/v1/Example.zip 200")) << fileText(server->output());
        ASSERT_TRUE(fs::exists(home / "Documents/PLNPersistentData/packages/Example.qvpkg/manifest.json"));
        const int status = stopProgram(first.program);
        first.program = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << programOutput(firstOutput);
    }
    firstServerOutput = fileText(server->output());
    server->stop();

    serverArguments.push_back("--resume");
    server = std::make_unique<contentserver_tests::ServerProgram>(
        VITRANE_CONTENTSERVER_PATH, folder.path() / "server", serverArguments);
    ASSERT_TRUE(server->waitForOutput("Resumed the state of ")) << fileText(server->output());
    // No test user now: a device that had to sign on again would need staff at the window.
    const auto resources = resourcesNamingServer(folder.path() / "resources", *server, std::nullopt);
    const auto output = home / "output.txt";
    // The logs keep the first start's too.
    const auto framesBefore = occurrences(programOutput(output), "First frame of page Home at ");
    StopAtEnd again{startProgram(home, output, {"-selectedEnvironment", "QA"},
        {{"VITRANE_APP_RESOURCES", resources.string()}, {"VITRANE_DEPLOYMENT_DIR", server->deployment().string()},
            {"DBUS_SYSTEM_BUS_ADDRESS", bus.address}})};
    const pid_t program = again.program;
    ASSERT_GT(program, 0);
    waitForMore(output, "First frame of page Home at ", framesBefore, std::chrono::seconds(120), resetDisplayIdleTime);
    ASSERT_GT(occurrences(programOutput(output), "First frame of page Home at "), framesBefore)
        << programOutput(output) << fileText(server->output());
    EXPECT_EQ(programOutput(output).find("Opening the sign-on window"), std::string::npos) << programOutput(output);

    // The installed landing page on the screen, as the served package draws it.
    // A screensaver that showed while the start ran (the shopper left long ago) is tapped away.
    if (const auto early = x.windowOf(program, "Screensaver"))
        x.click(*early, {200, 200});
    resetDisplayIdleTime();
    const auto landing = x.waitForWindow(program, "Window", std::chrono::seconds(30));
    ASSERT_TRUE(landing) << programOutput(output);
    {
        const Capture shown = settledCapture(x, *landing, std::chrono::seconds(30), true);
        ASSERT_FALSE(shown.empty());
        HeadlessPage page(copyExampleAsBuilderPreview(folder.path() / "expected"),
            {static_cast<double>(shown.width), static_cast<double>(shown.height)});
        ASSERT_TRUE(page.ready());
        EXPECT_EQ(differences(shown, page), std::vector<std::string>{}) << keepPicture(shown, "RoadRestartLanding");
    }

    // The content check downloads the clip and the playlist and installs them; the shopper stays
    // busy until they are in place. The first check of a start comes one to four minutes after it
    // (later on a busy machine).
    const auto installed = home / "Documents/PLNPersistentData/videos/current";
    const auto downloadedBy = Clock::now() + std::chrono::seconds(360);
    while (!(fs::exists(installed / "evening-bars.webm") && fs::exists(installed / "playlist.json"))
        && Clock::now() < downloadedBy) {
        resetDisplayIdleTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(fs::exists(installed / "evening-bars.webm")) << programOutput(output) << fileText(server->output());
    // Downloaded at this start's content check or the first start's.
    for (const char* line : {"GET /media/clip 200", "GET /media/playlist 200"})
        EXPECT_TRUE(
            server->waitForOutput(line, std::chrono::seconds(1)) || firstServerOutput.find(line) != std::string::npos)
            << line;
    const auto text = programOutput(output);
    EXPECT_EQ(text.find("SSL certificate problem"), std::string::npos) << text;
    EXPECT_EQ(fileText(server->output()).find("POST /api/v1/authenticate"), std::string::npos)
        << "the device authorised again\n"
        << fileText(server->output());

    // Idle, the screensaver shows (a screensaver shown before the clip was in place is tapped
    // away first) and plays the clip: the middle of the screen shows its colours, not black, and
    // pictures a little apart differ.
    const auto shows = occurrences(programOutput(output), "showScreenSaver");
    if (const auto early = x.windowOf(program, "Screensaver"))
        x.click(*early, {200, 200});
    waitForMore(output, "showScreenSaver", shows, std::chrono::seconds(90));
    const auto saver = x.waitForWindow(program, "Screensaver", std::chrono::seconds(30));
    ASSERT_TRUE(saver) << "no screensaver window\n" << programOutput(output);
    const auto clip = watchClip(x, *saver);
    ASSERT_FALSE(clip.closed) << "the screensaver closed\n" << programOutput(output);
    EXPECT_FALSE(clip.last.empty()) << "the clip is not drawn\n" << programOutput(output);
    EXPECT_GE(clip.changes, 2) << "the clip does not play";
    if (!clip.last.empty())
        keepPicture(clip.last, "RoadRestartScreensaver");
}

namespace {

// Rewrites the store hours a device saved ("storeHours.json") so that today's entry says the store
// closed five minutes ago (closed all day when that is before its midnight), as an earlier content
// check would have left them. Whether today had an entry to rewrite.
bool closeSavedHoursFiveMinutesAgo(const fs::path& file)
{
    auto hours = boost::json::parse(fileText(file)).as_object();
    const double now = static_cast<double>(std::time(nullptr));
    bool rewritten = false;
    for (auto& entry : hours.at("days").as_array()) {
        auto& day = entry.as_object();
        const double midnight = day.at("midnightTimeInUTCSeconds").to_number<double>();
        if (now < midnight || now >= midnight + 86400)
            continue;
        day["startTime"] = 0;
        day["endTime"] = std::max(0.0, now - 300 - midnight);
        rewritten = true;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << boost::json::serialize(hours);
    return rewritten;
}

} // namespace

// A registered device started again by its service after its store closed, whose saved hours say
// so: the landing page's first frame, and within seconds the screen goes dark, with the shopper's
// keys kept busy the whole time (no idle spell brings it).
TEST(ProgramRoad, ARegisteredDeviceStartedAgainAfterClosingTimeGoesDarkAtOnce)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    XConnection x;
    ASSERT_TRUE(x.display());
    testsupport::TempFolder folder("vitrane-road-closed");
    contentserver_tests::ServerProgram server(
        VITRANE_CONTENTSERVER_PATH, folder.path() / "server", {"--package", VITRANE_EXAMPLE_PACKAGE});
    const auto signedOn = signedOnRoadLaunch(server, folder.path());
    ASSERT_TRUE(signedOn) << fileText(server.output());
    const auto& launch = *signedOn;
    const auto home = folder.path() / "home";
    const auto firstOutput = home / "first.txt";
    {
        StopAtEnd first{startProgram(home, firstOutput, launch.arguments, launch.environment)};
        ASSERT_GT(first.program, 0);
        const bool registered = waitForOutput(firstOutput, "First frame of page Home at ", std::chrono::seconds(180))
            && waitForOutput(firstOutput, "Completed sequence registration", std::chrono::seconds(60));
        ASSERT_TRUE(registered) << programOutput(firstOutput) << fileText(server.output());
    }
    // A store's own registration, not a builder's preview on the device; the hours saved at it
    // say the store closed five minutes ago.
    const auto settings = home / ".config/vitrane/defaults/com.vastel.ozt.VitraneApp.json";
    auto stored = boost::json::parse(fileText(settings)).as_object();
    stored["isPreviewingPackage"] = false;
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << boost::json::serialize(stored);
    const auto savedHours = home / "Documents/PLNPersistentData/packages/storeHours.json";
    ASSERT_TRUE(fs::exists(savedHours)) << programOutput(firstOutput);
    ASSERT_TRUE(closeSavedHoursFiveMinutesAgo(savedHours)) << fileText(savedHours);

    const auto output = home / "again.txt";
    StopAtEnd again{startProgram(home, output, {"-selectedEnvironment", "QA"}, launch.environment)};
    ASSERT_GT(again.program, 0);
    ASSERT_TRUE(waitForMore(output, "First frame of page Home at ", 0, std::chrono::seconds(120), resetDisplayIdleTime))
        << programOutput(output);
    const auto framed = std::chrono::steady_clock::now();
    const bool dark = waitForMore(output, "beginBlackoutMode", 0, std::chrono::seconds(30), resetDisplayIdleTime);
    ASSERT_TRUE(dark) << "no blackout within 30 s of the first frame\n" << programOutput(output);
    EXPECT_LT(std::chrono::steady_clock::now() - framed, std::chrono::seconds(30));
    std::optional<Window> cover;
    const auto coveredBy = Clock::now() + std::chrono::seconds(30);
    while (!(cover = x.windowOf(again.program, "Overlay")) && Clock::now() < coveredBy) {
        resetDisplayIdleTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(cover) << "no blackout cover; its windows:\n" << x.shownWindows();
    // No idle spell came before it: the keys were busy.
    const auto text = programOutput(output);
    const auto blackoutAt = text.find("beginBlackoutMode");
    EXPECT_EQ(text.substr(0, blackoutAt).find("showScreenSaver"), std::string::npos) << text;
}
