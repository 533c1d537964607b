// Kills at random moments: a child program downloads, installs and swaps packages A and B in turn,
// starting every round with the start-up recovery; the parent kills it with SIGKILL and, as the
// next start would, recovers the folders and checks that one whole package is live and nothing of
// an unfinished download or installation stays. VITRANE_KILL_LOOP_KILLS sets how many kills
// (scripts/kill-install-loop.sh runs 300), VITRANE_KILL_LOOP_PACKAGE_BYTES the packages' size.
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

#include "app/folders/PackageFolderRecovery.h"
#include "app/folders/PackageLookup.h"
#include "app/registration/tests/RegistrationTestSupport.h"

extern char** environ;

namespace packagekillloop {
namespace {

namespace fs = std::filesystem;
using registration_tests::RegistrationFixture;
using vitrane::app::RegistrationManager;

constexpr const char* rootVariable = "VITRANE_KILL_LOOP_ROOT";

std::size_t numberFrom(const char* variable, std::size_t fallback)
{
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return fallback;
    return static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
}

vitrane::app::PackageFolderPaths pathsBelow(const fs::path& root)
{
    return {root / "packages", root / "packages-backup", root / "packages-staging", root / "caches" / "packages"};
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

// The one package folder of the live folder, by name.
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
        collaborators.downloadFolder = pathsBelow(root_).downloads;
        collaborators.cdnConfiguration = server_.sessionConfiguration();
        registration_ = std::make_shared<RegistrationManager>(std::move(collaborators));
        session_->selectedStore = registration_tests::testStore();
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
    std::map<std::string, std::string> digests;
    for (const auto* name : {"A", "B"}) {
        const auto archive = root_ / "served" / (std::string(name) + ".zip");
        server_.serveFile(std::string("/cdn/") + name + ".zip", archive);
        digests[name] = vitrane::app::md5HexDigest(archive).value();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    for (std::size_t turn = 0; std::chrono::steady_clock::now() < until; ++turn) {
        // What every start does first.
        (void)vitrane::app::recoverPackageFolders(paths);
        writeRound(turn);
        const auto live = packageNames(paths.packages);
        const std::string next = live.size() == 1 && live[0] == "A.qvpkg" ? "B" : "A";
        ASSERT_TRUE(download(server_.baseURL() + "/cdn/" + next + ".zip", digests[next]).isSuccess());
        const auto installed = install();
        ASSERT_TRUE(installed.isSuccess()) << installed.error()->description();
        std::error_code error;
        if (turn % 2 == 0) {
            // The idle-time swap: the live folder becomes the backup, staging goes live.
            fs::remove_all(paths.backup, error);
            fs::rename(paths.packages, paths.backup, error);
            fs::rename(paths.staging, paths.packages);
        } else {
            // The registration's swap: the live folder set aside, staging in, the old one removed.
            const auto aside = vitrane::app::setAsideFolder(paths.packages);
            fs::remove_all(aside, error);
            fs::rename(paths.packages, aside, error);
            fs::rename(paths.staging, paths.packages);
            fs::remove_all(aside);
        }
    }
}

// ---- the parent: kills the child and checks every restart

class ChildProgram {
public:
    explicit ChildProgram(const fs::path& root)
    {
        const auto program = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=PackageKillLoopChild.*";
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            if (!text.starts_with(rootVariable) && !text.starts_with("TMPDIR=") && !text.starts_with("GTEST_"))
                environment.emplace_back(text);
        }
        environment.push_back(std::string(rootVariable) + "=" + root.string());
        // What the child's fixtures leave when it is killed stays below the loop's folder.
        environment.push_back("TMPDIR=" + (root / "tmp").string());
        std::vector<char*> arguments{const_cast<char*>(program.c_str()), filter.data(), nullptr};
        std::vector<char*> variables;
        for (auto& text : environment)
            variables.push_back(text.data());
        variables.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const auto log = (root / "child.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        spawned_ = posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments.data(), variables.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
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

private:
    pid_t pid_ = -1;
    bool spawned_ = false;
    bool ended_ = false;
    int status_ = 0;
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
        for (const auto* name : {"A", "B"}) {
            const auto source = root() / "sources" / name;
            auto package = vitrane::core::Package::make();
            archivetests::writePackage(*package, source);
            std::vector<archivetests::ZipEntry> entries{{std::string(name) + "/", ""}};
            for (const auto& [relative, content] : archivetests::filesBelow(source))
                entries.push_back({std::string(name) + "/" + relative, content});
            std::string noise(bytes, '\0');
            for (auto& byte : noise)
                byte = static_cast<char>(random());
            entries.push_back({std::string(name) + "/media/noise.bin", noise});
            archivetests::writeFile(root() / "served" / (std::string(name) + ".zip"), archivetests::makeZip(entries));
        }
        // A registered device before its first content: its secret and configuration only.
        archivetests::writeFile(paths().packages / ".shared-secret.txt", "\"secret\"");
        archivetests::writeFile(paths().packages / "Configuration.plist", "saved configuration");
    }

    fs::path root() const { return folder_.path() / "loop"; }
    vitrane::app::PackageFolderPaths paths() const { return pathsBelow(root()); }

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

    // What the next start finds, after its recovery: one whole package, the device's own files,
    // no staging, no folder set aside and no download.
    void expectOneWholePackage(const std::map<std::string, std::string>& references)
    {
        const auto names = packageNames(paths().packages);
        ASSERT_EQ(names.size(), 1u) << "one package is live, never none";
        const auto& name = names.front();
        ASSERT_TRUE(references.contains(name)) << name;
        EXPECT_EQ(summaryOf(paths().packages / name), references.at(name)) << name << " is whole";
        EXPECT_EQ(vitrane::app::installedPackageIn(paths().packages), paths().packages / name);
        EXPECT_EQ(archivetests::readFile(paths().packages / ".shared-secret.txt"), "\"secret\"");
        EXPECT_EQ(archivetests::readFile(paths().packages / "Configuration.plist"), "saved configuration");
        EXPECT_FALSE(fs::exists(paths().staging));
        EXPECT_FALSE(fs::exists(vitrane::app::setAsideFolder(paths().packages)));
        std::error_code error;
        EXPECT_TRUE(!fs::exists(paths().downloads) || fs::is_empty(paths().downloads, error)) << "no download stays";
    }

    testsupport::TempFolder folder_{"package-kill-loop"};
};

TEST_F(PackageKillLoop, EveryRestartShowsOneWholePackage)
{
    const auto kills = numberFrom("VITRANE_KILL_LOOP_KILLS", 8);

    // Both packages installed once, undisturbed: what a whole one looks like, and how long a
    // round takes.
    std::map<std::string, std::string> references;
    std::chrono::steady_clock::duration roundTime{};
    {
        ChildProgram child(root());
        ASSERT_TRUE(child.spawned());
        ASSERT_TRUE(runUntilRound(child, 1)) << childLog();
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(runUntilRound(child, 3)) << childLog();
        roundTime = (std::chrono::steady_clock::now() - started) / 2;
        child.kill();
    }
    (void)vitrane::app::recoverPackageFolders(paths());
    for (const auto& folder : {paths().packages, paths().backup}) {
        for (const auto& name : packageNames(folder))
            references[name] = summaryOf(folder / name).value();
    }
    ASSERT_EQ(references.size(), 2u);
    expectOneWholePackage(references);

    std::mt19937 random(std::random_device{}());
    std::map<vitrane::app::PackageFolderRecovery::Swap, std::size_t> recoveries;
    std::size_t unfinishedStaging = 0;
    std::size_t downloadsRemoved = 0;
    for (std::size_t kill = 0; kill < kills && !HasFailure(); ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        fs::remove(root() / "round");
        ChildProgram child(root());
        ASSERT_TRUE(child.spawned());
        // From the child's first round on, the moment is random over two rounds: start, download,
        // unpack, installation and swap.
        ASSERT_TRUE(runUntilRound(child, 0)) << childLog();
        const auto span = std::chrono::duration_cast<std::chrono::microseconds>(roundTime * 2).count();
        std::uniform_int_distribution<long long> moment(0, std::max<long long>(span, 1));
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ASSERT_TRUE(child.kill()) << "the child ended on its own:\n" << childLog();

        // The next start.
        const auto recovered = vitrane::app::recoverPackageFolders(paths());
        EXPECT_TRUE(recovered.problems.empty());
        ++recoveries[recovered.swap];
        unfinishedStaging += recovered.removedUnfinishedStaging ? 1 : 0;
        downloadsRemoved += recovered.removedDownloads;
        expectOneWholePackage(references);
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(root() / "tmp", ignored))
            fs::remove_all(entry.path(), ignored);
        if ((kill + 1) % 25 == 0)
            std::cout << "kills so far: " << kill + 1 << (HasFailure() ? ", failed" : ", every restart whole")
                      << std::endl;
    }
    using Swap = vitrane::app::PackageFolderRecovery::Swap;
    std::cout << "kills: " << kills << ", swaps finished: " << recoveries[Swap::finished]
              << ", rolled back: " << recoveries[Swap::rolledBack]
              << ", staged packages installed: " << recoveries[Swap::stagedPackageInstalled]
              << ", unfinished staging removed: " << unfinishedStaging << ", downloads removed: " << downloadsRemoved
              << std::endl;
}

} // namespace
} // namespace packagekillloop
