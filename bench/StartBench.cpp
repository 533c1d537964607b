// From starting the program on a fresh run folder to the first frame of the example package's
// landing page, started as the run command starts it (builder preview, no content server). Each
// iteration is a new process with a new HOME; the time is the wall time until the program's
// "First frame of page" line, and the counter "kernel_s" the program's own figure in that line
// (from the kernel's process start).
// Beside it, the in-process figure for the same package: from the builder's copy of the package
// folder to the landing page's first frame drawn at its window's size in this process (the package
// and its pages read by the archive reader, the preview selections applied, the landing page's
// tree decoded, its views built, laid out and painted once), as the page benchmark measures it.
// The difference is what the program's start costs over showing the page: the process and its
// libraries, the toolkit and the display connection, the start-up tasks and the window.
// Needs a display (DISPLAY, e.g. under xvfb-run); run by hand:
//   scripts/bench.sh Start
// VITRANE_START_BENCH_PROGRAM names another build of the program to start instead (a kept copy of an
// earlier build, for before-and-after figures taken in turns on a busy machine).
#include <benchmark/benchmark.h>

#include <glib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/program/tests/ProgramTestSupport.h"
#include "bench/ExamplePackage.h"
#include "bench/PageDisplay.h"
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

void BM_StartToFirstFrame(benchmark::State& state)
{
    double kernelSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto home = fs::temp_directory_path() / ("start-bench-" + std::to_string(::getpid()));
        fs::remove_all(home);
        const auto package = programtests::copyExampleAsBuilderPreview(home);

        const auto begin = std::chrono::steady_clock::now();
        const pid_t program = programtests::launchProgram(
            programPath(), home, home / "output.txt", programtests::builderPreviewArguments(package));
        std::string line;
        const auto deadline = begin + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto text = programtests::programOutput(home / "output.txt");
            if (const auto at = text.find("First frame of page "); at != std::string::npos) {
                line = text.substr(at, text.find('\n', at) - at);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        programtests::stopProgram(program);
        fs::remove_all(home);
        if (line.empty()) {
            state.SkipWithError("no first frame within 60 s");
            break;
        }
        if (const auto at = line.find(" at "); at != std::string::npos) {
            kernelSeconds += std::stod(line.substr(at + 4));
            ++runs;
        }
    }
    if (runs > 0)
        state.counters["kernel_s"] = kernelSeconds / runs;
}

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
        benchmark::DoNotOptimize(host.render());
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

BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_InProcessFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);

BENCHMARK_MAIN();
