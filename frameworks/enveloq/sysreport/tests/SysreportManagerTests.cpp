#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <unzip.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "enveloq/SysreportManager.h"
#include "frameworks/enveloq/sysreport/DiagnosticArchiver.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/support/FileDescriptor.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;
using enveloq::Dictionary;
using enveloq::SysreportError;
using enveloq::SysreportManager;
using enveloq::detail::DiagnosticArchiver;

namespace {

std::string readWhole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeWhole(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The entries of a zip archive by name, with their contents, read back through minizip.
std::map<std::string, std::string> archiveEntries(const fs::path& path)
{
    std::map<std::string, std::string> entries;
    unzFile archive = unzOpen64(path.c_str());
    if (!archive)
        return entries;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        char name[512];
        unz_file_info64 information{};
        if (unzGetCurrentFileInfo64(archive, &information, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(archive) != UNZ_OK)
            break;
        std::string contents(information.uncompressed_size, '\0');
        const int got = unzReadCurrentFile(archive, contents.data(), static_cast<unsigned>(contents.size()));
        unzCloseCurrentFile(archive);
        contents.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        entries[name] = contents;
    }
    unzClose(archive);
    return entries;
}

std::set<std::string> namesIn(const std::map<std::string, std::string>& entries)
{
    std::set<std::string> names;
    for (const auto& [name, _] : entries)
        names.insert(name);
    return names;
}

// Every path below a folder, relative to it.
std::set<std::string> tree(const fs::path& folder)
{
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        paths.insert(entry.path().lexically_relative(folder).string());
    return paths;
}

// The real archiver, noting what each capture was handed and what the manager had written by then.
class WatchedArchiver : public DiagnosticArchiver {
public:
    explicit WatchedArchiver(fs::path output)
        : output_(std::move(output))
    {
    }
    std::optional<fs::path> sysreportWithMetadata(
        const Dictionary& options, enveloq::Error* error, const ProgressBlock& progress) override
    {
        ++calls;
        hadProgressBlock = static_cast<bool>(progress);
        outputWhenCalled = readWhole(output_);
        return DiagnosticArchiver::sysreportWithMetadata(options, error, progress);
    }

    int calls = 0;
    bool hadProgressBlock = false;
    std::string outputWhenCalled;

private:
    fs::path output_;
};

// A log folder with two log files, a folder to capture into and a manager writing to a file.
class SysreportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeWhole(logs() / "Console.log", "2026/12/15 08:00:00.000 [Info] started\n");
        writeWhole(logs() / "events" / "Events.log", "{\"event\":\"launch\"}\n");
        fs::create_directories(base());
        archiver_ = std::make_shared<WatchedArchiver>(outputPath());
        archiver_->setLogsFolder(logs());
        previous_ = DiagnosticArchiver::shared();
        DiagnosticArchiver::setShared(archiver_);
        output_ = platform::FileDescriptor::open(outputPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_TRUE(output_);
    }
    void TearDown() override { DiagnosticArchiver::setShared(previous_); }

    fs::path logs() const { return root_.path() / "logs"; }
    fs::path base() const { return root_.path() / "captures"; }
    fs::path outputPath() const { return root_.path() / "output.txt"; }
    std::string output() const { return readWhole(outputPath()); }
    std::string optionsLine(const std::string& archiveName) const
    {
        return "VITRANETRIAGE: Sysreport Options: [\"baseDirectory\": \"" + base().string() + "\", \"archiveName\": \""
            + archiveName + "\"]\n";
    }

    testsupport::TempFolder root_;
    std::shared_ptr<WatchedArchiver> archiver_;
    std::shared_ptr<DiagnosticArchiver> previous_;
    platform::FileDescriptor output_;
};

} // namespace

TEST_F(SysreportTest, CaptureArchivesTheLogFilesAndTheFacts)
{
    SysreportManager manager(output_.get());
    std::vector<std::optional<Dictionary>> progress;
    manager.startSysreport(
        base().string(), "report.zip", [&](const std::optional<Dictionary>& step) { progress.push_back(step); });

    EXPECT_EQ(archiver_->outputWhenCalled, optionsLine("report.zip")) << "the options line comes first";
    EXPECT_TRUE(archiver_->hadProgressBlock);
    const auto text = output();
    const auto started = text.find("VITRANETRIAGE: dumping \"Sysreport.started\" notification\n");
    const auto stopped = text.find("VITRANETRIAGE: dumping \"Sysreport.stopped\" notification\n");
    EXPECT_EQ(started, optionsLine("report.zip").size()) << text;
    EXPECT_NE(stopped, std::string::npos);
    EXPECT_LT(started, stopped);

    EXPECT_EQ(tree(base()), std::set<std::string>{"report.zip"}) << "no temporary file is left";
    const auto entries = archiveEntries(base() / "report.zip");
    EXPECT_EQ(namesIn(entries), (std::set<std::string>{"facts.txt", "logs/Console.log", "logs/events/Events.log"}));
    EXPECT_EQ(entries.at("logs/Console.log"), "2026/12/15 08:00:00.000 [Info] started\n");
    for (const char* fact : {"OS release: ", "Kernel: ", "Host: ", "Time: ", "Free space: "}) {
        EXPECT_NE(entries.at("facts.txt").find(fact), std::string::npos) << fact;
    }

    // Steps with dictionaries; the last call, once the archive is in place, has none.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_FALSE(progress.back().has_value());
    for (std::size_t index = 0; index + 1 < progress.size(); ++index) {
        ASSERT_TRUE(progress[index].has_value());
        EXPECT_TRUE(progress[index]->count("stage"));
    }
}

TEST_F(SysreportTest, SecretsAndDefaultsNeverEnterTheArchive)
{
    // The defaults' folder placed inside the log folder, and a link there to a file outside.
    const auto previousDefaults = platform::UserDefaults::storageFolder();
    platform::UserDefaults::setStorageFolder(logs() / "defaults");
    writeWhole(logs() / "defaults" / "com.example.kiosk.json", "{\"token\": \"s3cret-defaults\"}");
    writeWhole(root_.path() / "secret.txt", "s3cret-file");
    fs::create_symlink(root_.path() / "secret.txt", logs() / "linked.log");

    SysreportManager manager(output_.get());
    manager.startSysreport(base().string(), "report.zip");
    platform::UserDefaults::setStorageFolder(previousDefaults);

    const auto entries = archiveEntries(base() / "report.zip");
    EXPECT_EQ(namesIn(entries), (std::set<std::string>{"facts.txt", "logs/Console.log", "logs/events/Events.log"}));
    for (const auto& [name, contents] : entries) {
        EXPECT_EQ(contents.find("s3cret"), std::string::npos) << name;
    }
}

TEST_F(SysreportTest, FailedCaptureReportsTheArchiversError)
{
    SysreportManager manager(output_.get());
    const auto missing = (root_.path() / "missing").string();
    const std::string expectedLine = "VITRANETRIAGE: Sysreport Options: [\"baseDirectory\": \"" + missing
        + "\", \"archiveName\": \"report.zip\"]\n";

    // Thrown, with the options line written before the archiver ran, and no block without a handler.
    try {
        manager.startSysreport(missing, "report.zip");
        ADD_FAILURE() << "a capture into a missing folder succeeded";
    } catch (const SysreportError& failure) {
        EXPECT_EQ(failure.error().domain, DiagnosticArchiver::errorDomain);
        EXPECT_EQ(failure.error().code, DiagnosticArchiver::writeFailed);
        EXPECT_FALSE(failure.error().localizedDescription.empty());
    }
    EXPECT_EQ(archiver_->outputWhenCalled, expectedLine);
    EXPECT_FALSE(archiver_->hadProgressBlock);
    EXPECT_FALSE(fs::exists(missing));

    // The error-slot form: the error in the slot, or only false without one.
    enveloq::Error error;
    EXPECT_FALSE(manager.startSysreportWithOutputPath(missing, "report.zip", &error, nullptr));
    EXPECT_EQ(error.code, DiagnosticArchiver::writeFailed);
    const auto before = output();
    EXPECT_FALSE(manager.startSysreportWithOutputPath(missing, "report.zip", nullptr, nullptr));
    EXPECT_EQ(archiver_->calls, 3);
    EXPECT_EQ(output().substr(before.size(), expectedLine.size()), expectedLine);
}

TEST_F(SysreportTest, AbsentProgressReachesTheBlockAsNull)
{
    SysreportManager manager(output_.get());
    std::vector<bool> present;
    ASSERT_TRUE(manager.startSysreportWithOutputPath(
        base().string(), "report.zip", nullptr, [&](const Dictionary* step) { present.push_back(step != nullptr); }));
    ASSERT_FALSE(present.empty());
    EXPECT_FALSE(present.back());
    EXPECT_TRUE(present.front());
}

TEST_F(SysreportTest, ArchiveNamesMustNameAFileInTheBaseFolder)
{
    SysreportManager manager(output_.get());
    const auto inner = base() / "inner";
    fs::create_directories(inner);
    const auto before = tree(root_.path());
    for (const char* name : {"../escape.zip", "../../escape.zip", "inner/../escape.zip", "sub/report.zip",
             "/tmp/absolute.zip", "..", ".", "", "report..zip"}) {
        enveloq::Error error;
        EXPECT_FALSE(manager.startSysreportWithOutputPath(inner.string(), name, &error, nullptr)) << name;
        EXPECT_EQ(error.code, DiagnosticArchiver::invalidArchiveName) << name;
        auto after = tree(root_.path());
        after.erase("output.txt");
        auto expected = before;
        expected.erase("output.txt");
        EXPECT_EQ(after, expected) << name;
    }
    EXPECT_FALSE(fs::exists("/tmp/absolute.zip"));
}

TEST_F(SysreportTest, CaptureCancelledFromAnotherThreadLeavesNothing)
{
    SysreportManager manager(output_.get());
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    bool released = false;
    auto capture = std::async(std::launch::async, [&] {
        enveloq::Error error;
        const bool succeeded
            = manager.startSysreportWithOutputPath(base().string(), "report.zip", &error, [&](const Dictionary*) {
                  std::unique_lock lock(mutex);
                  running = true;
                  changed.notify_all();
                  changed.wait(lock, [&] { return released; });
              });
        return succeeded ? std::int64_t(0) : error.code;
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return running; });
    }
    // One capture at a time; the running one is cancelled from here.
    enveloq::Error second;
    EXPECT_FALSE(manager.startSysreportWithOutputPath(base().string(), "second.zip", &second, nullptr));
    EXPECT_EQ(second.code, DiagnosticArchiver::alreadyRunning);
    EXPECT_TRUE(SysreportManager::cancelActiveSysreportAndReturnError(nullptr));
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    EXPECT_EQ(capture.get(), DiagnosticArchiver::cancelled);
    EXPECT_TRUE(tree(base()).empty()) << "neither the archive nor its temporary file";

    // Nothing runs now: cancelling fails.
    enveloq::Error error;
    EXPECT_FALSE(SysreportManager::cancelActiveSysreportAndReturnError(&error));
    EXPECT_EQ(error.code, DiagnosticArchiver::notRunning);
    EXPECT_THROW(SysreportManager::cancelActiveSysreport(), SysreportError);
}

TEST_F(SysreportTest, DumpsTheTwoNotificationsOfTheDefaultCentreWhileItLives)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    {
        SysreportManager manager(output_.get());
        center.post(SysreportManager::sysreportStartedNotification, platform::AnyObject::value(7),
            {{"reason", std::string("button\nVITRANETRIAGE: forged")}, {"details", Dictionary{{"count", 3}}}});
        const auto dumped = output();
        EXPECT_EQ(dumped.rfind("VITRANETRIAGE: dumping \"Sysreport.started\" notification\n", 0), 0u) << dumped;
        EXPECT_NE(dumped.find("name: \"com.vastel.sysreport.sysreportStarted\""), std::string::npos);
        EXPECT_NE(dumped.find("\"reason\": \"button\\nVITRANETRIAGE: forged\""), std::string::npos) << dumped;
        EXPECT_EQ(dumped.find("\nVITRANETRIAGE: forged"), std::string::npos) << "values cannot start lines";
        EXPECT_NE(dumped.find("      \"count\": 3\n"), std::string::npos) << "nested levels indent" << dumped;

        center.post("com.vastel.sysreport.sysreportPaused");
        EXPECT_EQ(output(), dumped) << "other names print nothing";
        center.post(SysreportManager::sysreportStoppedNotification);
        EXPECT_EQ(
            output().substr(dumped.size()).rfind("VITRANETRIAGE: dumping \"Sysreport.stopped\" notification\n", 0), 0u);
    }
    const auto before = output();
    center.post(SysreportManager::sysreportStartedNotification);
    EXPECT_EQ(output(), before) << "a manager that went observes nothing";
}

TEST_F(SysreportTest, HandlerThatThrowsEndsItsCaptureOnly)
{
    SysreportManager manager(output_.get());
    EXPECT_THROW(manager.startSysreport(base().string(), "report.zip",
                     [](const std::optional<Dictionary>&) { throw std::runtime_error("handler failed"); }),
        std::runtime_error);
    EXPECT_TRUE(tree(base()).empty());
    EXPECT_NE(output().find("VITRANETRIAGE: dumping \"Sysreport.stopped\" notification\n"), std::string::npos);

    // The next capture runs.
    manager.startSysreport(base().string(), "report.zip");
    EXPECT_EQ(tree(base()), std::set<std::string>{"report.zip"});
}
