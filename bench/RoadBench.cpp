// The main road as a user meets it, without the person: from starting the program as a new device
// (a new process, a new HOME, the run's copy of the resources naming the content server program,
// as `scripts/run.sh --road` starts it) to the first frame of the package the server hands out.
// On the way the program signs on the environment's test user (the delegated test identity of
// automated runs, "isExecutingTest"), authorises itself, fetches its configuration, finds its
// store, registers, downloads the package's archive, checks its digest, installs the package and
// shows its landing page ("First frame of page" in its log). Its peer, run in turns with it against
// the same server: a bare HTTPS download of the same archive into a file. The difference of the
// two is the road's own cost (start, sign-on, authorisation, registration, installation, first
// frame); the goal is under 3 s.
//
// Where a person would choose the store and the planogram in the administration window, the
// program is given that choice as a builder gives it for a preview on the device (the builder's
// preview settings: the server's store and the package), and bootstraps from there like any
// device. The test service's ticket for the test user is fetched from the server's sign-on page
// before the clock starts (the user counts as signed on); the server program accepts only the
// tickets its page hands out, so that ticket is the test user's name. The deployment folder the
// server fills also gives the device its serial number, for a computer that states none.
//
// The example package is served as it is when its settings name a project; without one its
// prices cannot be asked for and the installation fails, so a copy with a project is served and
// the benchmark says so.
//
// Needs a display: run under xvfb-run, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" build/release/bench/road_bench
// The machine's load is printed before and after. VITRANE_ROAD_BENCH_KEEP=1 keeps the run's
// folder (each run's HOME with the program's logs, the server's log) in the temporary folder.
#include <benchmark/benchmark.h>

#include <boost/json.hpp>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program/tests/ProgramTestSupport.h"
#include "app/program/tests/RoadSupport.h"
#include "bench/PeerRatio.h"
#include "bench/ProcessSupport.h"
#include "tools/contentserver/tests/ServerProgram.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using contentserver_tests::ServerProgram;

using benchsupport::fileText;

std::string loadAverage()
{
    return benchsupport::loadAverage() + " on " + std::to_string(std::thread::hardware_concurrency()) + " cores";
}

// Everything the benchmark sets up once: the served package, the server program and the copy of
// the program's resources.
class Road {
public:
    Road()
        : folder_(fs::temp_directory_path() / ("vitrane-road-bench-" + std::to_string(::getpid())))
    {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        writeServedPackage();
        server_ = std::make_unique<ServerProgram>(VITRANE_CONTENTSERVER_PATH, folder_ / "server",
            std::vector<std::string>{"--package", served().string(), "--check-interval", "3600"});
        // The archive is served at its signed address alone, which the server names when asked.
        server_->command("address");
        if (server_->waitForOutput("archive at ")) {
            const auto output = fileText(server_->output());
            const auto at = output.find("archive at ") + std::string("archive at ").size();
            archiveAddress_ = output.substr(at, output.find('\n', at) - at);
        }
    }
    ~Road()
    {
        server_.reset();
        std::error_code error;
        if (!std::getenv("VITRANE_ROAD_BENCH_KEEP"))
            fs::remove_all(folder_, error);
    }

    const fs::path& folder() const { return folder_; }
    const ServerProgram& server() const { return *server_; }
    fs::path served() const { return folder_ / "served" / "Example.qvpkg"; }
    // Where the server hands the archive out (its first published version), as its log names it.
    std::string archivePath() const { return "/cdn/v1/Example.zip"; }
    // The archive's signed address, for the bare download; empty when the server named none.
    const std::string& archiveAddress() const { return archiveAddress_; }
    bool servesACopyWithAProject() const { return copyWithProject_; }

    std::unique_ptr<httplib::SSLClient> client() const { return programtests::serverClient(*server_); }
    std::optional<std::string> signOn() const { return programtests::serverSignOnTicket(*server_); }
    fs::path resourcesFor(const std::string& testUser) const
    {
        return programtests::resourcesNamingServer(folder_ / "resources", *server_, testUser);
    }

private:
    // The example package, with a project in its settings when it names none.
    void writeServedPackage()
    {
        fs::create_directories(served().parent_path());
        fs::copy(VITRANE_EXAMPLE_PACKAGE, served(), fs::copy_options::recursive);
        const auto settingsFile = served() / "settings.json";
        auto settings = json::parse(fileText(settingsFile));
        auto& object = settings.as_object();
        const auto* project = object.if_contains("quelmProject");
        const auto* id = project && project->is_object() ? project->as_object().if_contains("id") : nullptr;
        if (id && id->is_int64() && id->as_int64() != 0)
            return;
        object["quelmProject"] = json::object{{"description", ""}, {"dsGroup", json::object{{"id", 1}, {"name", "Demo"}}},
            {"id", 7}, {"name", "Spring"}, {"products", json::array{}}, {"source", "QUELM"}};
        std::ofstream(settingsFile, std::ios::binary | std::ios::trunc) << json::serialize(settings);
        copyWithProject_ = true;
    }

    fs::path folder_;
    std::unique_ptr<ServerProgram> server_;
    bool copyWithProject_ = false;
    std::string archiveAddress_;
};

std::unique_ptr<Road>& madeRoad()
{
    static std::unique_ptr<Road> made;
    return made;
}

// Made at the first benchmark that needs it: a run whose filter selects neither starts no server.
Road& road()
{
    auto& made = madeRoad();
    if (!made)
        made = std::make_unique<Road>();
    return *made;
}

// What ends a run early: the program said the road failed.
std::optional<std::string> failureIn(const std::string& output)
{
    for (const char* line : {"register error", "Pricing failed", "Could not resolve store", "Unable to Load QVB Preview",
             "Unable to load OnDevicePreview file", "Keyloom login error", "The service ticket is not valid"}) {
        if (const auto at = output.find(line); at != std::string::npos)
            return output.substr(at, output.find('\n', at) - at);
    }
    return std::nullopt;
}

void BM_RoadToFirstFrame(benchmark::State& state)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        state.SkipWithError("the program opens windows: run under xvfb-run");
        return;
    }
    auto& world = road();
    static int run = 0;
    for (auto _ : state) {
        const auto home = world.folder() / ("home-" + std::to_string(run++));
        fs::create_directories(home);
        const auto ticket = world.signOn();
        if (!ticket) {
            state.SkipWithError("the server's sign-on page handed out no ticket");
            break;
        }
        const auto resources = world.resourcesFor(*ticket);
        const auto package = programtests::copyExampleAsBuilderPreview(home);
        const auto launch = programtests::roadLaunch(home, package, resources, world.server());

        const auto begin = std::chrono::steady_clock::now();
        const pid_t program
            = programtests::launchProgram(VITRANE_PROGRAM_PATH, home, home / "output.txt", launch.arguments, launch.environment);
        bool shown = false;
        std::optional<std::string> failure;
        const auto deadline = begin + std::chrono::seconds(120);
        while (!shown && !failure && std::chrono::steady_clock::now() < deadline) {
            const auto output = programtests::programOutput(home / "output.txt");
            shown = output.find("First frame of page ") != std::string::npos;
            if (!shown)
                failure = failureIn(output);
            if (!shown && !failure)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        programtests::stopProgram(program);
        if (!shown) {
            const auto output = programtests::programOutput(home / "output.txt");
            std::fprintf(stderr, "--- the program's output ---\n%s\n--- the server's ---\n%s\n",
                output.substr(output.size() > 20000 ? output.size() - 20000 : 0).c_str(),
                fileText(world.server().output()).c_str());
            state.SkipWithError(failure ? failure->c_str() : "no first frame within 120 s");
            break;
        }
        // The road was taken: the device authorised itself, registered and downloaded the archive.
        const auto output = programtests::programOutput(home / "output.txt");
        const auto served = fileText(world.server().output());
        const auto authorised = "POST /api/v1/authenticate 200";
        const auto downloaded = "GET " + world.archivePath() + " 200";
        if (output.find("Register device success") == std::string::npos || served.find(authorised) == std::string::npos
            || served.find(downloaded) == std::string::npos) {
            std::fprintf(stderr, "--- the server's ---\n%s\n", served.c_str());
            state.SkipWithError("the first frame came without the device's registration and download");
            break;
        }
        if (run == 1) {
            const auto at = output.find("First frame of page ");
            std::printf("%s\n", output.substr(at, output.find('\n', at) - at).c_str());
        }
        // Each HOME stays until the end: the display's accessibility bus, which the first
        // program started, has its socket in that program's HOME, and every later program on the
        // display connects to it.
    }
}

void BM_BareDownload(benchmark::State& state)
{
    auto& world = road();
    const auto file = world.folder() / "bare-download.zip";
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        std::uint64_t bytes = 0;
        bool written = true;
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            const auto answer = world.client()->Get(world.archiveAddress(), [&](const char* data, std::size_t length) {
                out.write(data, static_cast<std::streamsize>(length));
                bytes += length;
                return static_cast<bool>(out);
            });
            written = answer && answer->status == 200 && out.flush();
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        if (!written) {
            state.SkipWithError("the archive was not downloaded");
            break;
        }
        state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    }
    fs::remove(file);
}

// The ratio of the medians, and their difference: the road's own cost.
class RoadReporter final : public bench::PeerRatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        PeerRatioReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        PeerRatioReporter::Finalize();
        const auto roadTime = medians_.find("BM_RoadToFirstFrame"), bare = medians_.find("BM_BareDownload");
        if (roadTime != medians_.end() && bare != medians_.end())
            std::printf("the road's own cost (median road - median bare download): %.0f ms (goal: under 3000 ms)\n",
                roadTime->second - bare->second);
    }

private:
    std::map<std::string, double> medians_;
};

} // namespace

BENCHMARK(BM_RoadToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_BareDownload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    std::printf("load average before: %s\n", loadAverage().c_str());
    RoadReporter reporter;
    reporter.compare("BM_RoadToFirstFrame", "BM_BareDownload");
    auto arguments = bench::interleavedByDefault(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    int status = 0;
    try {
        status = bench::runBenchmarks(count, arguments.data(), reporter);
        if (madeRoad() && madeRoad()->servesACopyWithAProject())
            std::printf("served: a copy of the example package with a project in its settings (the example names "
                        "none, and a registration install without one fails at the prices)\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
    }
    madeRoad().reset();
    std::printf("load average after: %s\n", loadAverage().c_str());
    return status;
}
