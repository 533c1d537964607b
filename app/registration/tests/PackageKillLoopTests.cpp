// Kills a program in the middle of its installations and swaps and checks every restart. A child
// program downloads and installs packages A and B in turn (RegistrationManager) and swaps each in
// with the program's own swaps: the idle-time one (flipStagedPackage, as ContentController runs it)
// and, every other round, the registration's (swapStagedPackageIn, as the lifecycle's installation
// runs it) followed by the installation of video set V1 or V2 (VideoManager). Every round begins
// with recoverInstalledFolders, the function Lifecycle::prepare runs for its folders (the launch
// itself needs the display layer and would start its own sequences). The parent kills the child at
// each fault point in turn (the child kills itself there, told by VITRANE_FAULT_POINT) and at
// random moments, and, as the next start would, recovers the folders and checks that one whole
// package and one whole video set are live (the staged ones when an update was staged) and that
// nothing of an unfinished download or installation stays. VITRANE_KILL_LOOP_KILLS sets how many
// kills in all, half at the fault points and half at random (scripts/kill-install-loop.sh runs
// 300); without it every fault point is hit once and 8 random kills are run.
// VITRANE_KILL_LOOP_PACKAGE_BYTES sets the packages' size.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/folders/FolderSwap.h"
#include "app/folders/PackageFolderRecovery.h"
#include "app/folders/PackageLookup.h"
#include "app/registration/tests/RegistrationTestSupport.h"
#include "app/shell/PackageFolderOperations.h"
#include "app/videos/VideoManager.h"
#include "testsupport/ChildTestProgram.h"

extern char** environ;

namespace packagekillloop {
namespace {

namespace fs = std::filesystem;
using registration_tests::RegistrationFixture;
using vitrane::app::RegistrationManager;

constexpr const char* rootVariable = "VITRANE_KILL_LOOP_ROOT";
using testsupport::faultPointVariable;
// Random kills when VITRANE_KILL_LOOP_KILLS is not set.
constexpr std::size_t defaultRandomKills = 8;

std::size_t numberFrom(const char* variable, std::size_t fallback)
{
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return fallback;
    return static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
}

vitrane::app::InstalledFolderPaths pathsBelow(const fs::path& root)
{
    return {{root / "packages", root / "packages-backup", root / "packages-staging", root / "caches" / "packages"},
        root / "videos"};
}

// A package folder as its file names, sizes and the digest of its media: what a whole installation
// of one archive always writes (the package's own files carry the time of the installation's
// write, so their bytes differ from one installation to the next).
std::optional<std::string> summaryOf(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return std::nullopt;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        const auto name = fs::relative(entry.path(), folder).generic_string();
        files[name] = name.starts_with("media/") ? vitrane::app::md5HexDigest(entry.path()).value_or("unreadable")
                                                 : std::to_string(entry.file_size());
    }
    std::string summary;
    for (const auto& [name, fact] : files)
        summary += name + " " + fact + "\n";
    return summary;
}

// A video folder as its files with their bytes.
std::optional<std::map<std::string, std::string>> videoFiles(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return std::nullopt;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = archivetests::readFile(entry.path());
    }
    return files;
}

// The name of the video set a folder holds ("current/set.txt"), if any.
std::optional<std::string> videoSetIn(const fs::path& folder)
{
    std::ifstream file(folder / "current" / "set.txt");
    std::string name;
    if (file >> name)
        return name;
    return std::nullopt;
}

// The package folders of a folder, by name.
std::vector<std::string> packageNames(const fs::path& packages)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(packages, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() == ".qvpkg")
            names.push_back(entry->path().filename().string());
    }
    return names;
}

// The round the child has begun, written by the child at the start of each round.
std::optional<std::size_t> roundOf(const fs::path& root)
{
    std::ifstream file(root / "round");
    std::size_t turn = 0;
    if (file >> turn)
        return turn;
    return std::nullopt;
}

// ---- the child: installs and swaps until it is killed

class PackageKillLoopChild : public RegistrationFixture {
protected:
    void SetUp() override
    {
        const char* root = std::getenv(rootVariable);
        if (!root)
            GTEST_SKIP() << "run by the kill loop only";
        root_ = root;
        RegistrationFixture::SetUp();
        auto collaborators = serverCollaborators();
        collaborators.folder = [root = root_](vitrane::app::AppFolder kind) { return root / subPath(kind); };
        collaborators.downloadFolder = pathsBelow(root_).packages.downloads;
        collaborators.cdnConfiguration = server_.sessionConfiguration();
        registration_ = std::make_shared<RegistrationManager>(std::move(collaborators));
        session_->selectedStore = registration_tests::testStore();
        vitrane::app::faultPointHandler().store(&testsupport::dieAtNamedFaultPoint);
    }

    void TearDown() override
    {
        vitrane::app::faultPointHandler().store(nullptr);
        RegistrationFixture::TearDown();
    }

    void writeRound(std::size_t turn) const
    {
        const auto next = root_ / "round.next";
        std::ofstream(next) << turn;
        fs::rename(next, root_ / "round");
    }

    fs::path root_;
};

TEST_F(PackageKillLoopChild, InstallsAndSwapsUntilKilled)
{
    const auto paths = pathsBelow(root_);
    const auto& packages = paths.packages;
    std::map<std::string, std::string> digests;
    for (const auto* name : {"A", "B"}) {
        const auto archive = root_ / "served" / (std::string(name) + ".zip");
        server_.serveFile(std::string("/cdn/") + name + ".zip", archive);
        digests[name] = vitrane::app::md5HexDigest(archive).value();
    }
    // The operations ContentController's idle-time swap runs when none are given, and the
    // lifecycle's rename.
    const auto files = std::make_shared<vitrane::app::PackageFolderOperations>();
    const vitrane::app::FolderOperations operations{
        .exists = [files](const fs::path& path) { return files->exists(path); },
        .remove = [files](const fs::path& path) { return files->remove(path); },
        .move = [files](const fs::path& from, const fs::path& to) { return files->move(from, to); },
    };
    const auto rename = [](const fs::path& from, const fs::path& to) {
        std::error_code error;
        fs::rename(from, to, error);
        return error;
    };
    const auto videoDownloads = root_ / "caches" / "videos";
    vitrane::app::VideoManager videos({session_, paths.videos, videoDownloads});

    // Told to die at a point, the child ends on its own when it has passed every point without.
    const char* point = std::getenv(faultPointVariable);
    const bool armed = point && *point;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    for (std::size_t turn = 0; std::chrono::steady_clock::now() < until && !(armed && turn == 4); ++turn) {
        // What every start does first.
        (void)vitrane::app::recoverInstalledFolders(paths);
        writeRound(turn);
        const auto live = packageNames(packages.packages);
        const std::string next = live.size() == 1 && live[0] == "A.qvpkg" ? "B" : "A";
        ASSERT_TRUE(download(server_.baseURL() + "/cdn/" + next + ".zip", digests[next]).isSuccess());
        const auto installed = install();
        ASSERT_TRUE(installed.isSuccess()) << installed.error()->description();
        if (turn % 2 == 0) {
            ASSERT_FALSE(vitrane::app::flipStagedPackage(packages, operations).has_value());
        } else {
            ASSERT_FALSE(vitrane::app::swapStagedPackageIn(packages.packages, packages.staging, rename));
            // The download area of the video set the installation puts in place of the other.
            const std::string set = videoSetIn(paths.videos) == "V1" ? "V2" : "V1";
            fs::remove_all(videoDownloads);
            fs::copy(root_ / "video-sets" / set, videoDownloads, fs::copy_options::recursive);
            videos.installVideos();
            ASSERT_EQ(videoSetIn(paths.videos), set);
        }
    }
}

// ---- the parent: kills the child and checks every restart

class ChildProgram {
public:
    // Without a fault point the child runs until it is killed.
    explicit ChildProgram(const fs::path& root, std::optional<std::string_view> faultPoint = std::nullopt)
    {
        std::map<std::string, std::string> variables{{rootVariable, root.string()},
            // What the child's fixtures leave when it is killed stays below the loop's folder.
            {"TMPDIR", (root / "tmp").string()}};
        // Without a point the child dies at none and runs until it is killed (an empty name is
        // no point's).
        variables.emplace(faultPointVariable, faultPoint ? std::string(*faultPoint) : std::string());
        pid_ = testsupport::spawnThisTestProgram("PackageKillLoopChild.*", variables, root / "child.log");
        spawned_ = pid_ > 0;
    }
    ~ChildProgram() { kill(); }

    bool spawned() const { return spawned_; }
    // Whether the child still runs.
    bool running()
    {
        if (!spawned_ || ended_)
            return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            status_ = status;
            return false;
        }
        return true;
    }
    // SIGKILL, and the child's end; false when it had ended on its own.
    bool kill()
    {
        if (!running())
            return false;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
        ended_ = true;
        return true;
    }
    // Waits for the child to end on its own; whether it killed itself.
    bool killedItself()
    {
        if (running()) {
            ::waitpid(pid_, &status_, 0);
            ended_ = true;
        }
        return spawned_ && WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    bool spawned_ = false;
    bool ended_ = false;
    int status_ = 0;
};

// What the next start must show, read before its recovery: a whole staged package or video copy
// goes live, else what is live stays, else what was set aside comes back.
struct Expected {
    // Nothing: any whole package.
    std::optional<std::string> package;
    bool packageStaged = false;
    std::optional<std::string> videos;
    bool videosStaged = false;
};

class PackageKillLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv(rootVariable))
            GTEST_SKIP() << "the child runs no loop of its own";
        fs::create_directories(root() / "tmp");
        const auto bytes = numberFrom("VITRANE_KILL_LOOP_PACKAGE_BYTES", 2 * 1024 * 1024);
        std::mt19937 random(11);
        const auto noise = [&](std::size_t size) {
            std::string text(size, '\0');
            for (auto& byte : text)
                byte = static_cast<char>(random());
            return text;
        };
        for (const auto* name : {"A", "B"}) {
            const auto source = root() / "sources" / name;
            auto package = vitrane::core::Package::make();
            archivetests::writePackage(*package, source);
            std::vector<archivetests::ZipEntry> entries{{std::string(name) + "/", ""}};
            for (const auto& [relative, content] : archivetests::filesBelow(source))
                entries.push_back({std::string(name) + "/" + relative, content});
            entries.push_back({std::string(name) + "/media/noise.bin", noise(bytes)});
            archivetests::writeFile(root() / "served" / (std::string(name) + ".zip"), archivetests::makeZip(entries));
        }
        for (const auto* name : {"V1", "V2"}) {
            const auto set = root() / "video-sets" / name;
            archivetests::writeFile(set / "current" / "set.txt", name);
            archivetests::writeFile(
                set / "current" / "playlist.json", R"({"landscape": [{"fileName": "clip.webm", "duration": 4}]})");
            archivetests::writeFile(set / "current" / "clip.webm", noise(256 * 1024));
            archivetests::writeFile(
                set / "fallback" / "playlist.json", R"({"portrait": [{"fileName": "loop.webm", "duration": 2}]})");
            archivetests::writeFile(set / "fallback" / "loop.webm", noise(64 * 1024));
        }
        // A registered device before its first content: its secret and configuration only.
        archivetests::writeFile(paths().packages.packages / ".shared-secret.txt", "\"secret\"");
        archivetests::writeFile(paths().packages.packages / "Configuration.plist", "saved configuration");
    }

    fs::path root() const { return folder_.path() / "loop"; }
    vitrane::app::InstalledFolderPaths paths() const { return pathsBelow(root()); }

    // Runs the child until it has begun the given round, or ended; false when it ended first.
    bool runUntilRound(ChildProgram& child, std::size_t turn)
    {
        while (child.running()) {
            if (const auto begun = roundOf(root()); begun && *begun >= turn)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::string childLog() const { return archivetests::readFile(root() / "child.log"); }

    // Both packages installed undisturbed: what a whole one looks like, and how long a round takes.
    void learnWholePackages()
    {
        ChildProgram child(root());
        ASSERT_TRUE(child.spawned());
        ASSERT_TRUE(runUntilRound(child, 1)) << childLog();
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(runUntilRound(child, 3)) << childLog();
        roundTime_ = (std::chrono::steady_clock::now() - started) / 2;
        child.kill();
        (void)vitrane::app::recoverInstalledFolders(paths());
        for (const auto& folder : {paths().packages.packages, paths().packages.backup}) {
            for (const auto& name : packageNames(folder))
                references_[name] = summaryOf(folder / name).value();
        }
        ASSERT_EQ(references_.size(), 2u);
        expectWholeFolders({});
    }

    Expected expectedAfterKill() const
    {
        const auto& packages = paths().packages;
        Expected expected;
        if (vitrane::app::isStagingWhole(packages.staging)) {
            if (const auto names = packageNames(packages.staging); names.size() == 1)
                expected.package = names.front();
            expected.packageStaged = true;
        } else if (const auto names = packageNames(packages.packages); names.size() == 1) {
            expected.package = names.front();
        }
        const auto videos = vitrane::app::folderSwapPaths(paths().videos);
        if (vitrane::app::isStagingWhole(videos.incoming)) {
            expected.videos = videoSetIn(videos.incoming);
            expected.videosStaged = true;
        } else if (fs::exists(videos.live)) {
            expected.videos = videoSetIn(videos.live);
        } else {
            expected.videos = videoSetIn(videos.previous);
        }
        return expected;
    }

    // What the next start finds, after its recovery: one whole package (the expected one), the
    // device's own files, one whole video set (the expected one), no staging, no folder set aside
    // and no download.
    void expectWholeFolders(const Expected& expected)
    {
        const auto& packages = paths().packages;
        const auto names = packageNames(packages.packages);
        ASSERT_EQ(names.size(), 1u) << "one package is live, never none";
        const auto& name = names.front();
        ASSERT_TRUE(references_.contains(name)) << name;
        EXPECT_EQ(summaryOf(packages.packages / name), references_.at(name)) << name << " is whole";
        if (expected.package) {
            EXPECT_EQ(name, *expected.package) << (expected.packageStaged ? "the staged update is live" : "kept");
        }
        EXPECT_EQ(vitrane::app::installedPackageIn(packages.packages), packages.packages / name);
        EXPECT_EQ(archivetests::readFile(packages.packages / ".shared-secret.txt"), "\"secret\"");
        EXPECT_EQ(archivetests::readFile(packages.packages / "Configuration.plist"), "saved configuration");
        EXPECT_FALSE(fs::exists(packages.staging));
        EXPECT_FALSE(fs::exists(vitrane::app::setAsideFolder(packages.packages)));
        std::error_code error;
        EXPECT_TRUE(!fs::exists(packages.downloads) || fs::is_empty(packages.downloads, error)) << "no download stays";

        const auto set = videoSetIn(paths().videos);
        ASSERT_TRUE(set.has_value()) << "videos are live, never none";
        EXPECT_EQ(videoFiles(paths().videos), videoFiles(root() / "video-sets" / *set)) << *set << " is whole";
        if (expected.videos) {
            EXPECT_EQ(set, expected.videos) << (expected.videosStaged ? "the whole copy is live" : "kept");
        }
        const auto videos = vitrane::app::folderSwapPaths(paths().videos);
        EXPECT_FALSE(fs::exists(videos.incoming));
        EXPECT_FALSE(fs::exists(videos.previous));
    }

    // The next start after a kill, and its checks.
    void restart(const Expected& expected)
    {
        const auto recovered = vitrane::app::recoverInstalledFolders(paths());
        EXPECT_TRUE(recovered.packages.problems.empty());
        EXPECT_TRUE(recovered.videos.problems.empty());
        ++recoveries_[recovered.packages.swap];
        unfinishedStaging_ += recovered.packages.removedUnfinishedStaging ? 1 : 0;
        downloadsRemoved_ += recovered.packages.removedDownloads;
        stagedPackages_ += expected.packageStaged ? 1 : 0;
        stagedVideos_ += expected.videosStaged ? 1 : 0;
        expectWholeFolders(expected);
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(root() / "tmp", ignored))
            fs::remove_all(entry.path(), ignored);
    }

    void report(std::size_t kills) const
    {
        using Swap = vitrane::app::PackageFolderRecovery::Swap;
        const auto count = [&](Swap swap) { return recoveries_.contains(swap) ? recoveries_.at(swap) : 0; };
        std::cout << "kills: " << kills << ", swaps finished: " << count(Swap::finished)
                  << ", rolled back: " << count(Swap::rolledBack)
                  << ", staged packages installed: " << count(Swap::stagedPackageInstalled)
                  << ", staged updates kept: " << stagedPackages_ << ", whole video copies kept: " << stagedVideos_
                  << ", unfinished staging removed: " << unfinishedStaging_
                  << ", downloads removed: " << downloadsRemoved_ << std::endl;
    }

    testsupport::TempFolder folder_{"package-kill-loop"};
    std::map<std::string, std::string> references_;
    std::chrono::steady_clock::duration roundTime_{};
    std::map<vitrane::app::PackageFolderRecovery::Swap, std::size_t> recoveries_;
    std::size_t unfinishedStaging_ = 0;
    std::size_t downloadsRemoved_ = 0;
    std::size_t stagedPackages_ = 0;
    std::size_t stagedVideos_ = 0;
};

// The child kills itself at each fault point in turn: every rename of both swaps, every step of the
// registration's swap, the installation's mark and the video swap's steps.
TEST_F(PackageKillLoop, EveryFaultPointRestartsWhole)
{
    const auto& points = vitrane::app::faultpoints::all;
    const auto kills = std::max(points.size(), numberFrom("VITRANE_KILL_LOOP_KILLS", 0) / 2);
    learnWholePackages();
    ASSERT_FALSE(HasFatalFailure());

    std::map<std::string_view, std::size_t> hits;
    for (std::size_t kill = 0; kill < kills && !HasFailure(); ++kill) {
        const auto point = points[kill % points.size()];
        SCOPED_TRACE("kill " + std::to_string(kill) + " at " + std::string(point));
        fs::remove(root() / "round");
        ChildProgram child(root(), point);
        ASSERT_TRUE(child.spawned());
        ASSERT_TRUE(child.killedItself()) << "the child never reached the point:\n" << childLog();
        ++hits[point];
        restart(expectedAfterKill());
        if ((kill + 1) % 25 == 0)
            std::cout << "fault point kills so far: " << kill + 1
                      << (HasFailure() ? ", failed" : ", every restart whole") << std::endl;
    }
    std::cout << "fault point hits:";
    for (const auto point : points) {
        std::cout << " " << point << " " << hits[point];
        EXPECT_GE(hits[point], kills / points.size()) << point;
    }
    std::cout << std::endl;
    report(kills);
}

// From the child's first round on, the moment is random over two rounds: start, download, unpack,
// installation and swaps.
TEST_F(PackageKillLoop, EveryRandomKillRestartsWhole)
{
    const auto given = numberFrom("VITRANE_KILL_LOOP_KILLS", 0);
    const auto kills = given ? given - given / 2 : defaultRandomKills;
    learnWholePackages();
    ASSERT_FALSE(HasFatalFailure());

    std::mt19937 random(std::random_device{}());
    for (std::size_t kill = 0; kill < kills && !HasFailure(); ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        fs::remove(root() / "round");
        ChildProgram child(root());
        ASSERT_TRUE(child.spawned());
        ASSERT_TRUE(runUntilRound(child, 0)) << childLog();
        const auto span = std::chrono::duration_cast<std::chrono::microseconds>(roundTime_ * 2).count();
        std::uniform_int_distribution<long long> moment(0, std::max<long long>(span, 1));
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ASSERT_TRUE(child.kill()) << "the child ended on its own:\n" << childLog();
        restart(expectedAfterKill());
        if ((kill + 1) % 25 == 0)
            std::cout << "random kills so far: " << kill + 1 << (HasFailure() ? ", failed" : ", every restart whole")
                      << std::endl;
    }
    report(kills);
}

} // namespace
} // namespace packagekillloop
