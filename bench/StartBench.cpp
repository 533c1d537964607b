// From starting the program on a fresh run folder to the first frame of the example package's
// landing page, started as the run command starts it (builder preview, no content server). Each
// iteration is a new process with a new HOME; the time is the wall time until the program's
// "First frame of page" line, and the counter "kernel_s" the program's own figure in that line
// (from the kernel's process start). Needs a display (DISPLAY, e.g. under xvfb-run); run by hand:
//   scripts/bench.sh Start
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string identifier = "5A3C9E10-7B2D-4F1A-9C8E-0D1F2A3B4C5D"; // the example's manifest

std::string consoleText(const fs::path& home)
{
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(home / "Documents/PLNPersistentData/logs", error)) {
        if (!entry.path().filename().string().starts_with("Console"))
            continue;
        std::ifstream in(entry.path());
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

pid_t start(const fs::path& home, const fs::path& package)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    const int fd = ::open((home / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    const std::string url = "file://" + package.string();
    const char* argv[] = {VITRANE_PROGRAM_PATH, "-isBuilderPreviewMode", "YES", "-builderPreviewPackageURL",
        url.c_str(), "-qvxAuthToken", "placeholder", "-deviceSharedSecretKey", "placeholder", "-deviceID",
        "placeholder", "-selectedEnvironment", "PROD", nullptr};
    execv(VITRANE_PROGRAM_PATH, const_cast<char* const*>(argv));
    _exit(127);
}

void BM_StartToFirstFrame(benchmark::State& state)
{
    double kernelSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto home = fs::temp_directory_path() / ("start-bench-" + std::to_string(::getpid()));
        fs::remove_all(home);
        const auto previews = home / "Documents/BuilderPreviews";
        fs::create_directories(previews);
        const auto package = previews / (identifier + ".qvpkg");
        fs::copy(VITRANE_EXAMPLE_PACKAGE, package, fs::copy_options::recursive);
        fs::copy_file(fs::path(VITRANE_EXAMPLE_PACKAGE).replace_extension(".rtps"), previews / (identifier + ".rtps"));

        const auto begin = std::chrono::steady_clock::now();
        const pid_t program = start(home, package);
        std::string line;
        const auto deadline = begin + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto text = consoleText(home);
            if (const auto at = text.find("First frame of page "); at != std::string::npos) {
                line = text.substr(at, text.find('\n', at) - at);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        kill(program, SIGTERM);
        waitpid(program, nullptr, 0);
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

} // namespace

BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

BENCHMARK_MAIN();
