// The page benchmark's runs of the program and its plain GTK peer.
#include "bench/PageRuns.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "bench/ExamplePackage.h"
#include "bench/ProcessSupport.h"
#include "bench/ProcessTree.h"

namespace vitrane::bench {

namespace fs = std::filesystem;
using benchsupport::fileText;
using benchsupport::loadAverage;
using benchsupport::Runs;
using platform::ui::Size;

const fs::path& runsFolder()
{
    static const fs::path folder = fs::temp_directory_path() / ("vitrane-page-bench-runs-" + std::to_string(getpid()));
    return folder;
}

benchsupport::ChildStart freshRun(const std::string& program)
{
    return benchsupport::freshRun(runsFolder(), program);
}

benchsupport::ChildStart programStart(const fs::path& package)
{
    auto start = freshRun(VITRANE_PROGRAM_PATH);
    const std::string manifest = fileText(package / "manifest.json");
    const auto key = manifest.find("\"identifier\"");
    const auto open = manifest.find('"', manifest.find(':', key) + 1);
    const std::string identifier = manifest.substr(open + 1, manifest.find('"', open + 1) - open - 1);
    const auto previews = fs::path(start.environment["HOME"]) / "Documents" / "BuilderPreviews";
    fs::create_directories(previews);
    const auto copy = previews / (identifier + ".qvpkg");
    fs::copy(package, copy, fs::copy_options::recursive);
    if (fs::exists(runtimePreviewSettingsFile(package)))
        fs::copy_file(runtimePreviewSettingsFile(package), previews / (identifier + ".rtps"));
    const auto defaults = fs::path(start.environment["XDG_CONFIG_HOME"]) / "vitrane" / "defaults";
    fs::create_directories(defaults);
    fs::permissions(defaults, fs::perms::owner_all, fs::perm_options::replace);
    const auto settings = defaults / "com.vastel.ozt.VitraneApp.json";
    std::ofstream(settings) << R"({"qvxAuthToken": "placeholder", "deviceSharedSecretKey": "placeholder", )"
                            << R"("deviceID": "placeholder"})";
    fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    start.arguments = {"-isBuilderPreviewMode", "YES", "-builderPreviewPackageURL", "file://" + copy.string(),
        "-selectedEnvironment", "PROD"};
    return start;
}

benchsupport::ChildStart peerStart(const GeneratedPackage& package)
{
    auto start = freshRun(VITRANE_PLAIN_GTK_ROWS_PATH);
    start.arguments
        = {(package.folder() / "assets").string(), std::to_string(package.rows()), std::to_string(cardsPerRow),
            std::to_string(std::lround(package.window().width)), std::to_string(std::lround(package.window().height))};
    if (package.scrolling())
        start.arguments.push_back("scrolling");
    return start;
}

std::vector<std::string>& headlines()
{
    static std::vector<std::string> lines;
    return lines;
}

std::optional<benchsupport::ChildFigures> runToFirstFrame(
    const benchsupport::ChildStart& start, benchmark::State& state)
{
    std::string error;
    auto figures = benchsupport::runUntilLine(start, firstFrameLine, std::chrono::seconds(120), error);
    if (!figures)
        state.SkipWithError((start.program + ": " + error).c_str());
    return figures;
}

bool pairsInTurns(benchmark::State& state, const std::function<benchsupport::ChildStart()>& first,
    const std::function<benchsupport::ChildStart()>& second, Runs& firstRuns, Runs& secondRuns)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return false;
    }
    if (!runToFirstFrame(first(), state) || !runToFirstFrame(second(), state))
        return false;
    std::printf("load before: %s\n", loadAverage().c_str());
    bool firstGoesFirst = true;
    for (auto _ : state) {
        std::optional<benchsupport::ChildFigures> ofFirst, ofSecond;
        if (firstGoesFirst) {
            ofFirst = runToFirstFrame(first(), state);
            ofSecond = ofFirst ? runToFirstFrame(second(), state) : std::nullopt;
        } else {
            ofSecond = runToFirstFrame(second(), state);
            ofFirst = ofSecond ? runToFirstFrame(first(), state) : std::nullopt;
        }
        if (!ofFirst || !ofSecond)
            return false;
        firstGoesFirst = !firstGoesFirst;
        firstRuns.add(*ofFirst);
        secondRuns.add(*ofSecond);
        state.SetIterationTime(ofFirst->cpuSeconds);
    }
    std::printf("load after: %s\n", loadAverage().c_str());
    return true;
}

std::pair<double, double> pairRatioSpread(const std::vector<double>& subject, const std::vector<double>& peer)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < subject.size() && i < peer.size(); ++i)
        ratios.push_back(subject[i] / peer[i]);
    if (ratios.empty())
        return {0, 0};
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    return {*low, *high};
}

benchsupport::WindowOnDisplay& startingDisplay()
{
    static benchsupport::WindowOnDisplay display;
    return display;
}

std::optional<ScrollFigures> scrollRun(const benchsupport::ChildStart& start, Size window, std::string& error,
    benchsupport::WindowOnDisplay& display, Wheel wheel, bool wholeScreen)
{
    using Clock = std::chrono::steady_clock;
    if (!display.connected()) {
        error = "no X display with the XTEST and DAMAGE extensions: run under xvfb-run";
        return std::nullopt;
    }
    benchsupport::RunningChild child(start, error);
    if (!child.started())
        return std::nullopt;
    const auto fail = [&](const std::string& reason) {
        const std::string& output = child.output();
        error = start.program + ": " + reason + ": " + output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
        return std::nullopt;
    };
    if (!child.waitForLine(firstFrameLine, child.began + std::chrono::seconds(120)))
        return fail(child.ended() ? "it ended before its first frame" : "no first frame before the deadline");
    // Reads what the child writes and the display's reports until the moment.
    const auto waitUntil = [&](Clock::time_point moment) {
        for (;;) {
            child.readAvailable();
            display.readReports();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(moment - Clock::now()).count();
            if (left <= 0 || child.ended())
                return !child.ended();
            pollfd readable[2] = {{child.outputDescriptor(), POLLIN, 0}, {display.descriptor(), POLLIN, 0}};
            poll(readable, 2, static_cast<int>(left) + 1);
        }
    };
    const auto findEnd = Clock::now() + std::chrono::seconds(10);
    if (wholeScreen)
        display.takeScreen();
    while (!wholeScreen
        && !display.find(
            child.pid(), static_cast<int>(std::lround(window.width)), static_cast<int>(std::lround(window.height)))) {
        if (Clock::now() > findEnd || !waitUntil(Clock::now() + std::chrono::milliseconds(50)))
            return fail("no shown window of its size");
    }
    display.pointAtCentreAndWatch();
    // The work a start leaves for after its first frame (the window's fade-in, idle work) is done.
    if (!waitUntil(Clock::now() + std::chrono::seconds(1)))
        return fail("it ended");
    const auto quietStart = Clock::now();
    const double quietCpu = benchsupport::treeCpuSeconds(child.pid());
    if (!waitUntil(quietStart + std::chrono::seconds(1)))
        return fail("it ended");
    const auto wheelStart = Clock::now();
    const double wheelCpu = benchsupport::treeCpuSeconds(child.pid());
    for (int notch = 0; notch < wheel.notches; ++notch) {
        if (!waitUntil(wheelStart + notch * notchInterval))
            return fail("it ended");
        display.wheel(notch / wheel.oneWay % 2 == 0);
    }
    if (!waitUntil(wheelStart + wheel.notches * notchInterval))
        return fail("it ended");
    const auto wheelEnd = Clock::now();
    const double endCpu = benchsupport::treeCpuSeconds(child.pid());
    benchsupport::killTree(child);
    const auto seconds
        = [](Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); };
    ScrollFigures figures;
    figures.quietFramesPerSecond = display.framesBetween(quietStart, wheelStart) / seconds(quietStart, wheelStart);
    figures.quietCpuPerSecond = (wheelCpu - quietCpu) / seconds(quietStart, wheelStart);
    figures.framesPerSecond = display.framesBetween(wheelStart, wheelEnd) / seconds(wheelStart, wheelEnd);
    figures.wholeFramesPerSecond = display.framesBetween(wheelStart, wheelEnd, 0.5) / seconds(wheelStart, wheelEnd);
    figures.distinctFramesPerSecond
        = display.distinctFramesBetween(wheelStart, wheelEnd) / seconds(wheelStart, wheelEnd);
    figures.cpuPerSecond = (endCpu - wheelCpu) / seconds(wheelStart, wheelEnd);
    return figures;
}

} // namespace vitrane::bench
