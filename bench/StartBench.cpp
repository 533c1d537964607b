// From starting the program on a fresh run folder to the first frame of the example package's
// landing page, started as the run command starts it (builder preview, no content server), in
// turns with its peer: a plain GTK 4 program showing the same page (PlainGtkLanding.cpp), started
// the same way. Each start is a new process with a new run folder (HOME and the XDG folders); a
// run ends at the program's "First frame of page" line, which the peer writes too, and the child
// is then killed and its account read (ChildRun.h). The time is the wall time from the start to
// that line; the CPU time of every thread comes from the kernel's account, the peak resident size
// is the child's own high-water mark read at the line (VmHWM); "at_s" is the program's own figure
// in the line (from the kernel's process start). After the table the program's figures are
// printed beside the peer's, with their ratios.
// Beside it, the in-process figure for the same package: from the builder's copy of the package
// folder to the landing page's first frame drawn at its window's size in this process (the package
// and its pages read by the archive reader, the preview selections applied, the landing page's
// tree decoded, its views built, laid out and painted once), as the page benchmark measures it.
// The difference is what the program's start costs over showing the page: the process and its
// libraries, the toolkit and the display connection, the start-up tasks and the window.
// Needs a display (DISPLAY, e.g. under xvfb-run); run by hand:
//   BENCH_PROGRAMS=start scripts/bench.sh
// VITRANE_START_BENCH_PROGRAM names another build of the program to start instead (a kept copy of an
// earlier build, for before-and-after figures taken in turns on a busy machine).
#include <benchmark/benchmark.h>

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/program/tests/ProgramTestSupport.h"
#include "bench/ChildRun.h"
#include "bench/ExamplePackage.h"
#include "bench/PageDisplay.h"
#include "bench/PeerRatio.h"
#include "bench/ProcessSupport.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/ImageLoader.h"

namespace {

namespace fs = std::filesystem;

// The landing page's window, as the page describes it.
constexpr platform::ui::Size landingWindow{1000, 800};

// The program to start: the bench build's own unless the environment names another.
std::string programPath()
{
    const char* other = std::getenv("VITRANE_START_BENCH_PROGRAM");
    return other && *other ? other : VITRANE_PROGRAM_PATH;
}

// Every run's folders, kept until the benchmark ends.
const fs::path& runsFolder()
{
    static const fs::path folder = fs::temp_directory_path() / ("vitrane-start-bench-runs-" + std::to_string(getpid()));
    return folder;
}

benchsupport::ChildStart freshRun(const std::string& program)
{
    return benchsupport::freshRun(runsFolder(), program);
}

// The program in builder preview of the example package's copy in its run's documents.
benchsupport::ChildStart programStart()
{
    auto start = freshRun(programPath());
    const auto package = programtests::copyExampleAsBuilderPreview(start.environment["HOME"]);
    start.arguments = programtests::builderPreviewArguments(package);
    return start;
}

// The plain GTK program showing the same page from the package's picture files.
benchsupport::ChildStart peerStart()
{
    auto start = freshRun(VITRANE_PLAIN_GTK_LANDING_PATH);
    start.arguments = {(fs::path(VITRANE_EXAMPLE_PACKAGE) / "assets").string()};
    return start;
}

using benchsupport::median;
using benchsupport::Runs;

std::vector<std::string>& headlines()
{
    static std::vector<std::string> lines;
    return lines;
}

std::optional<benchsupport::ChildFigures> runToFirstFrame(
    const benchsupport::ChildStart& start, benchmark::State& state)
{
    std::string error;
    auto figures = benchsupport::runUntilLine(start, "First frame of page ", std::chrono::seconds(60), error);
    if (!figures)
        state.SkipWithError((start.program + ": " + error).c_str());
    return figures;
}

// The program and its peer in turns, the first of each pair alternating, after one pair not
// counted (the display's first clients start its services, and the files come into the page
// cache). The time is the program's wall time to its first frame.
void BM_StartToFirstFrame(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    if (!runToFirstFrame(programStart(), state) || !runToFirstFrame(peerStart(), state))
        return;
    const std::string loadBefore = benchsupport::loadAverage();
    Runs program, peer;
    bool programFirst = true;
    for (auto _ : state) {
        std::optional<benchsupport::ChildFigures> a, b;
        if (programFirst) {
            a = runToFirstFrame(programStart(), state);
            b = a ? runToFirstFrame(peerStart(), state) : std::nullopt;
        } else {
            b = runToFirstFrame(peerStart(), state);
            a = b ? runToFirstFrame(programStart(), state) : std::nullopt;
        }
        if (!a || !b)
            return;
        programFirst = !programFirst;
        program.add(*a);
        peer.add(*b);
        state.SetIterationTime(a->lineSeconds);
    }
    const double wall = median(program.wall), peerWall = median(peer.wall);
    const double cpu = median(program.cpu), peerCpu = median(peer.cpu);
    const double resident = median(program.resident), peerResident = median(peer.resident);
    state.counters["peer_ms"] = peerWall * 1000;
    state.counters["wall_ratio"] = wall / peerWall;
    state.counters["cpu_s"] = cpu;
    state.counters["peer_cpu_s"] = peerCpu;
    state.counters["maxrss_MB"] = resident;
    state.counters["peer_maxrss_MB"] = peerResident;
    state.counters["at_s"] = median(program.ownSeconds);
    char line[512];
    std::snprintf(line, sizeof line,
        "program / plain GTK 4 peer (medians of %zu pairs): wall time to the first frame %.3f / %.3f s = %.2f; "
        "CPU %.3f / %.3f s = %.2f; own peak resident (VmHWM at the line) %.1f / %.1f MB = %.2f; own \"at\" %.2f / "
        "%.2f s; load %s -> %s",
        program.wall.size(), wall, peerWall, wall / peerWall, cpu, peerCpu, cpu / peerCpu, resident, peerResident,
        resident / peerResident, median(program.ownSeconds), median(peer.ownSeconds), loadBefore.c_str(),
        benchsupport::loadAverage().c_str());
    headlines().push_back(line);
}

class StartReporter final : public bench::PeerRatioReporter {
public:
    void Finalize() override
    {
        PeerRatioReporter::Finalize();
        if (!headlines().empty())
            std::printf("\nthe program against its peer:\n");
        for (const auto& line : headlines())
            std::printf("  %s\n", line.c_str());
    }
};

// Pictures are decoded off the main queue; the first frame does not wait for them, but a run
// must not leave them to the next.
void settlePictures()
{
    while (platform::ui::ImageLoader::pendingCount() > 0)
        g_main_context_iteration(nullptr, TRUE);
    while (g_main_context_iteration(nullptr, FALSE)) { }
}

void BM_InProcessFirstFrame(benchmark::State& state)
{
    const auto home = fs::temp_directory_path() / ("start-bench-in-process-" + std::to_string(::getpid()));
    fs::remove_all(home);
    const auto package = programtests::copyExampleAsBuilderPreview(home);
    // The process's first page pays for what it loads once (fonts, the toolkit's types): kept for
    // every repetition as the counter "first_ms".
    static double firstMilliseconds = -1;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const auto display = vitrane::bench::displayPackagePage(package, std::nullopt);
        if (display.error) {
            state.SkipWithError(display.error->c_str());
            break;
        }
        platform::ui::ViewHost host(display.view, landingWindow);
        host.update();
        const auto picture = host.render();
        benchmark::DoNotOptimize(picture);
        // To compare the frame with the plain program's by eye: VITRANE_START_BENCH_PICTURES names
        // a folder for it.
        if (const char* folder = std::getenv("VITRANE_START_BENCH_PICTURES"))
            picture.writePng(std::string(folder) + "/landing.png");
        const auto end = std::chrono::steady_clock::now();
        if (firstMilliseconds < 0)
            firstMilliseconds = std::chrono::duration<double, std::milli>(end - begin).count();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        settlePictures();
    }
    state.counters["first_ms"] = firstMilliseconds;
    fs::remove_all(home);
}

} // namespace

BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7)->Repetitions(1);
BENCHMARK(BM_InProcessFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);

int main(int argc, char** argv)
{
    StartReporter reporter;
    const int result = bench::runBenchmarks(argc, argv, reporter);
    std::error_code ignored;
    fs::remove_all(runsFolder(), ignored);
    return result;
}
