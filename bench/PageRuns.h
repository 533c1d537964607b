#pragma once

// The page benchmark's runs of the real program, started as the run command starts it, and of its
// plain GTK peer, each a fresh process: to the first frame, and scrolled by the wheel.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/ChildRun.h"
#include "bench/GeneratedPackage.h"
#include "bench/WindowOnDisplay.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::bench {

// Every run's folders, kept until the benchmark ends.
const std::filesystem::path& runsFolder();

benchsupport::ChildStart freshRun(const std::string& program);

// The program in builder preview of `package` as the run command starts it: the builder's copy
// "<identifier>.qvpkg" with its preview settings beside it in the documents' "BuilderPreviews",
// the preview's placeholder credentials in the run's settings file.
benchsupport::ChildStart programStart(const std::filesystem::path& package);

// The plain GTK program showing the generated page's rows from the package's picture files, in a
// window of the program's page window's size.
benchsupport::ChildStart peerStart(const GeneratedPackage& package);

inline const std::string firstFrameLine = "First frame of page ";

// The real program's figures, printed as they come and again at the end, before the in-process
// ratios (the repetitions of the in-process pairs interleave with everything else).
std::vector<std::string>& headlines();

template <typename... Values> void headline(const char* format, Values... values)
{
    char line[1024];
    std::snprintf(line, sizeof line, format, values...);
    std::printf("%s\n", line);
    headlines().push_back(line);
}

std::optional<benchsupport::ChildFigures> runToFirstFrame(
    const benchsupport::ChildStart& start, benchmark::State& state);

// Two kinds of run in turns, the first of each pair alternating; one pair before the timed ones
// (the display's first clients start its services, and the files come into the page cache).
// Time is the first kind's CPU time.
bool pairsInTurns(benchmark::State& state, const std::function<benchsupport::ChildStart()>& first,
    const std::function<benchsupport::ChildStart()>& second, benchsupport::Runs& firstRuns,
    benchsupport::Runs& secondRuns);

// The lowest and highest of the pairs' own ratios, subject / peer.
std::pair<double, double> pairRatioSpread(const std::vector<double>& subject, const std::vector<double>& peer);

struct ScrollFigures {
    // Over the quiet second before the wheel, and over the wheel's span.
    double quietFramesPerSecond = 0, quietCpuPerSecond = 0;
    double framesPerSecond = 0, cpuPerSecond = 0;
    // Frames over the wheel's span that drew half the window or more: those that moved the content.
    double wholeFramesPerSecond = 0;
    // Frames over the wheel's span that showed something else than the one before (where the
    // display read the window's pixels with each report).
    double distinctFramesPerSecond = 0;
};

constexpr auto notchInterval = std::chrono::milliseconds(100);

// The wheel's notches: `notches` in all, `oneWay` down, as many up, and so on.
struct Wheel {
    int notches = 40;
    int oneWay = 10;
};

// The display the benchmark was started on ($DISPLAY).
benchsupport::WindowOnDisplay& startingDisplay();

// One run: the child started, its window found once its first frame came (or, `wholeScreen`, the
// screen watched in its place), then a settling second, the quiet second and the wheel's span; the
// child (and every process it started) killed after it. CPU is the whole process tree's
// (ProcessTree.h).
std::optional<ScrollFigures> scrollRun(const benchsupport::ChildStart& start, platform::ui::Size window,
    std::string& error, benchsupport::WindowOnDisplay& display = startingDisplay(), Wheel wheel = {},
    bool wholeScreen = false);

struct ScrollRuns {
    std::vector<double> frames, wholeFrames, distinctFrames, cpu, quietFrames, quietCpu;
    void add(const ScrollFigures& figures)
    {
        distinctFrames.push_back(figures.distinctFramesPerSecond);
        frames.push_back(figures.framesPerSecond);
        wholeFrames.push_back(figures.wholeFramesPerSecond);
        cpu.push_back(figures.cpuPerSecond);
        quietFrames.push_back(figures.quietFramesPerSecond);
        quietCpu.push_back(figures.quietCpuPerSecond);
    }
};

} // namespace vitrane::bench
