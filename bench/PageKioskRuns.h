#pragma once

// The page benchmark's program beside what a store would otherwise run: a browser kiosk, a plain
// web view and the plain GTK program, each on an X display of the benchmark's own, measured as
// process trees.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/ChildRun.h"
#include "bench/GeneratedPackage.h"
#include "bench/PrivateDisplay.h"
#include "bench/ProcessSupport.h"
#include "bench/ProcessTree.h"
#include "bench/WindowOnDisplay.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::bench {

// Each on an X display of the benchmark's own whose screen is the page's window (PrivateDisplay.h):
// the browser's kiosk window fills its screen, the others open their window of that size on it.
enum class Kind { program, chromium, webView, plainGtk };
const char* kindName(Kind kind);

// The kinds that run: all four, or those VITRANE_PAGE_BENCH_KINDS names (a comma-separated list of
// "program", "chromium", "webkit", "gtk"), to compare the program with one peer without the others'
// minutes of runs (the browsers' above all).
const std::vector<Kind>& kinds();

struct KioskDisplay {
    benchsupport::PrivateDisplay server;
    benchsupport::WindowOnDisplay window;
    KioskDisplay(int width, int height)
        : server(width, height)
        , window(server.name().empty() ? ":none" : server.name().c_str())
    {
    }
};

// The display of a window's size, started at its first use and kept to the benchmark's end.
KioskDisplay& kioskDisplay(platform::ui::Size window);

// The run of one kind showing the generated page on `display`. The plain GTK program shows the
// rows (or, for a page of one text, one label); the browser and the web view the page's HTML.
benchsupport::ChildStart kioskStart(Kind kind, const GeneratedPackage& package, const std::string& display);

// The figures of one kind's runs.
struct TreeRuns {
    std::vector<double> wall, cpu, pss, owned, peak, processes;
    benchsupport::TreeFigures last;
    void add(const benchsupport::TreeRun& run)
    {
        wall.push_back(run.shownSeconds);
        cpu.push_back(run.tree.cpuSeconds);
        pss.push_back(run.tree.pssMegabytes);
        owned.push_back(run.tree.privateMegabytes);
        peak.push_back(run.tree.largestPeakMegabytes());
        processes.push_back(static_cast<double>(run.tree.processes.size()));
        last = run.tree;
    }
};

// Rounds of the four kinds' runs in turns, the first of each round going round: each run's figures
// are given to `take`, which keeps them and returns the time the benchmark counts for the program.
template <typename Run, typename Take> bool roundsOfKinds(benchmark::State& state, const Run& run, const Take& take)
{
    std::printf("load before: %s\n", benchsupport::loadAverage().c_str());
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kinds().size(); ++i) {
            const Kind kind = kinds()[(round + i) % kinds().size()];
            const auto figures = run(kind);
            if (!figures)
                return false;
            const double time = take(kind, *figures);
            if (kind == Kind::program)
                state.SetIterationTime(time);
        }
        ++round;
    }
    std::printf("load after: %s\n", benchsupport::loadAverage().c_str());
    return true;
}

// The four kinds in turns on the display of the page's window, the first of each round going round;
// first a round that takes each kind's settled picture. The program's run ends at its first-frame
// line; a peer's at its first fully drawn frame: when the screen first shows its settled picture
// (the screen read every few milliseconds). Time is the program's CPU time.
bool kindsInTurns(benchmark::State& state, const GeneratedPackage& package, std::map<Kind, TreeRuns>& runs);

// Each kind's medians as counters and headlines.
void reportKinds(benchmark::State& state, const std::string& what, std::map<Kind, TreeRuns>& runs);

} // namespace vitrane::bench
