// Log archives: zipping flushed files, their upload to the test content server, and the pending
// lists of failed uploads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/logging/tests/LoggingTestSupport.h"
#include "content/backend/QVXHeader.h"

namespace fs = std::filesystem;
using vitrane::app::LogUploader;
using vitrane::app::LogUploadType;
using vitrane::app::QVAUploadLogError;
using namespace std::chrono_literals;

namespace {

class LogUploaderTest : public logging_tests::LoggingFixture {
protected:
    // Two flushed files of a log, as the flush leaves them.
    std::vector<fs::path> flushTwoFiles(const std::string& base)
    {
        const std::vector<fs::path> files{
            flushed() / (base + "~2026-12-01~08_00_00.000.log"), flushed() / (base + "~2026-12-01~09_00_00.000.log")};
        writeFile(files[0], "{\"first\":1}\n");
        writeFile(files[1], "{\"second\":2}\n");
        return files;
    }

    // Uploads and waits on the main loop for the completion.
    std::optional<QVAUploadLogError> uploadAndWait(const fs::path& zipURL, LogUploadType type)
    {
        bool done = false;
        std::optional<QVAUploadLogError> failure;
        LogUploader::upload(zipURL, type, [&](const std::optional<QVAUploadLogError>& outcome) {
            failure = outcome;
            done = true;
        });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return done; }, 30s));
        return failure;
    }

    std::vector<std::string> pending(LogUploadType type) const
    {
        return LogUploader::pendingUploads(*standardDefaults(), std::string(vitrane::app::pendingUploadsKey(type)));
    }
};

} // namespace

TEST_F(LogUploaderTest, FlushedFilesBecomeOneArchiveThatIsUploadedAndRemoved)
{
    struct Row {
        LogUploadType type;
        const char* base;
        const char* path;
    };
    for (const auto& row : {Row{LogUploadType::analytics, "Analytics", "/zuul/api/v1/logs/user-event"},
             Row{LogUploadType::error, "SystemError", "/api/v1/logs/system-event"}}) {
        SCOPED_TRACE(row.base);
        server_.clearRequests();
        // An accepted archive is deleted before the answer is handled: hold the answer to see it.
        server_.script("POST", row.path, {testsupport::ScriptedAnswer{.contentType = "", .held = true}});
        const auto files = flushTwoFiles(row.base);
        const auto zipURL = fs::path(files[0].string() + ".zip");
        vitrane::app::archiveFlushedFiles(files, row.type);

        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return server_.requests(row.path).size() == 1; }, 30s));
        const auto entries = logging_tests::unzipEntries(zipURL);
        EXPECT_EQ(entries,
            (std::map<std::string, std::string>{{files[0].filename().string(), "{\"first\":1}\n"},
                {files[1].filename().string(), "{\"second\":2}\n"}}));
        // The archive holds the flushed files; they do not stay beside it.
        EXPECT_FALSE(fs::exists(files[0]));
        EXPECT_FALSE(fs::exists(files[1]));

        const auto request = server_.requests(row.path).front();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header(vitrane::core::QVXHeader::serialNumber), "C02SERIAL");
        EXPECT_FALSE(request.header(vitrane::core::QVXHeader::qvxToken));
        ASSERT_EQ(request.parts.size(), 1u);
        EXPECT_EQ(request.parts[0].name, "file");
        EXPECT_EQ(request.parts[0].filename, zipURL.filename().string());
        EXPECT_EQ(request.parts[0].contentType, "application/zip");
        EXPECT_EQ(request.parts[0].content, readFile(zipURL));

        server_.release("POST", row.path);
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !fs::exists(zipURL); }, 30s));
        testsupport::drainMainLoop();
        EXPECT_TRUE(pending(row.type).empty());
    }
    EXPECT_TRUE(events_->messages().empty());
}

TEST_F(LogUploaderTest, ZipFailureKeepsTheFlushedFilesAndSendsNothing)
{
    const auto files = flushTwoFiles("Analytics");
    auto withMissing = files;
    withMissing.push_back(flushed() / "Analytics~gone.log");
    vitrane::app::archiveFlushedFiles(withMissing, LogUploadType::analytics);
    testsupport::drainMainLoop();
    EXPECT_EQ(events_->countStartingWith("Failed to zip flushed log files: "), 1u);
    EXPECT_FALSE(fs::exists(files[0].string() + ".zip"));
    EXPECT_TRUE(fs::exists(files[0]));
    EXPECT_TRUE(fs::exists(files[1]));
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(LogUploaderTest, FailedUploadIsPendingOnceAndReportedOnlyWhileReachable)
{
    const auto zipURL = flushed() / "Analytics~1.log.zip";
    writeFile(zipURL, "PK-archive");
    server_.script("POST", "/zuul/api/v1/logs/user-event",
        {testsupport::ScriptedAnswer{.status = 500}, testsupport::ScriptedAnswer{.status = 500},
            testsupport::ScriptedAnswer{.status = 500}});

    reachability(false);
    auto failure = uploadAndWait(zipURL, LogUploadType::analytics);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), QVAUploadLogError::Kind::uploadError);
    EXPECT_EQ(events_->countStartingWith("Failed to upload system event log file: "), 0u);

    reachability(true);
    for (int attempt = 0; attempt < 2; ++attempt) {
        failure = uploadAndWait(zipURL, LogUploadType::analytics);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), QVAUploadLogError::Kind::uploadError);
    }
    EXPECT_EQ(events_->countStartingWith("Failed to upload system event log file: "), 2u);
    EXPECT_EQ(events_->count("Failed to upload system event log file: " + failure->description()), 2u);
    EXPECT_EQ(pending(LogUploadType::analytics), std::vector<std::string>{"Analytics~1.log.zip"});
    EXPECT_TRUE(pending(LogUploadType::error).empty());
    EXPECT_TRUE(fs::exists(zipURL));
}

TEST_F(LogUploaderTest, MissingDeviceIdentityIsReportedWithoutRequestOrPendingName)
{
    standard_->removeObject("deviceIDKey");
    const auto zipURL = flushed() / "SystemError~1.log.zip";
    writeFile(zipURL, "PK-archive");
    const auto failure = uploadAndWait(zipURL, LogUploadType::error);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), QVAUploadLogError::Kind::deviceInfoError);
    EXPECT_EQ(events_->count("Failed to upload system event log file: Device information not found"), 1u);
    EXPECT_TRUE(pending(LogUploadType::error).empty());
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(fs::exists(zipURL));
}

TEST_F(LogUploaderTest, VanishedArchiveSucceedsWithoutRequestAndLeavesThePendingList)
{
    LogUploader::updatePendingUploads(*standardDefaults(), "pendingUploadLogs", {}, "Analytics~9.log.zip");
    const auto failure = uploadAndWait(flushed() / "Analytics~9.log.zip", LogUploadType::analytics);
    EXPECT_FALSE(failure);
    EXPECT_TRUE(pending(LogUploadType::analytics).empty());
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(LogUploaderTest, PendingUploadsAreRetriedOnlyWhileReachable)
{
    writeFile(flushed() / "Analytics~1.log.zip", "PK-1");
    writeFile(flushed() / "SystemError~2.log.zip", "PK-2");
    platform::UserDefaults passed("passed", temp_.path() / "passed-defaults");
    LogUploader::updatePendingUploads(passed, "pendingUploadLogs", {}, "Analytics~1.log.zip");
    LogUploader::updatePendingUploads(passed, "pendingUploadLogs", {}, "Analytics~gone.log.zip");
    LogUploader::updatePendingUploads(passed, "pendingUploadSystemEventLogs", {}, "SystemError~2.log.zip");
    LogUploader::updatePendingUploads(*standardDefaults(), "pendingUploadLogs", {}, "Analytics~gone.log.zip");

    LogUploader::checkPendingUploads(reachability(false), passed);
    testsupport::drainMainLoop();
    EXPECT_TRUE(server_.requests("/zuul/api/v1/logs/user-event").empty());
    EXPECT_EQ(LogUploader::pendingUploads(passed, "pendingUploadLogs").size(), 2u);

    LogUploader::checkPendingUploads(reachability(true), passed);
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] {
            return !fs::exists(flushed() / "Analytics~1.log.zip") && !fs::exists(flushed() / "SystemError~2.log.zip");
        },
        30s));
    EXPECT_EQ(server_.requests("/zuul/api/v1/logs/user-event").size(), 1u);
    EXPECT_EQ(server_.requests("/api/v1/logs/system-event").size(), 1u);
    // The vanished name leaves the store that was passed, not the standard one.
    EXPECT_EQ(
        LogUploader::pendingUploads(passed, "pendingUploadLogs"), std::vector<std::string>{"Analytics~1.log.zip"});
    EXPECT_EQ(pending(LogUploadType::analytics), std::vector<std::string>{"Analytics~gone.log.zip"});
}

TEST_F(LogUploaderTest, PendingListUpdates)
{
    struct Row {
        std::vector<std::string> before;
        std::optional<std::string> removing;
        std::optional<std::string> adding;
        std::vector<std::string> after;
    };
    const std::vector<Row> rows{
        {{}, std::nullopt, "a", {"a"}},
        {{"a", "b"}, std::nullopt, "a", {"a", "b"}},
        {{"a", "b", "a", "c"}, "a", std::nullopt, {"b", "c"}},
        {{"a", "b"}, "a", "a", {"b", "a"}},
        {{"b"}, "x", "c", {"b", "c"}},
    };
    platform::UserDefaults store("pending", temp_.path() / "pending-defaults");
    for (const auto& row : rows) {
        platform::DefaultsValue::Array array(row.before.begin(), row.before.end());
        store.set("list", platform::DefaultsValue(std::move(array)));
        LogUploader::updatePendingUploads(store, "list", row.removing, row.adding);
        EXPECT_EQ(LogUploader::pendingUploads(store, "list"), row.after);
    }
    // Anything but an array of texts counts as an empty list.
    store.set("list", platform::DefaultsValue(std::string("a")));
    EXPECT_TRUE(LogUploader::pendingUploads(store, "list").empty());
    LogUploader::updatePendingUploads(store, "list", std::nullopt, "n");
    EXPECT_EQ(LogUploader::pendingUploads(store, "list"), std::vector<std::string>{"n"});
}

TEST_F(LogUploaderTest, ConcurrentFailuresLoseNoPendingName)
{
    // Answers arrive on the network response queue, several at a time.
    constexpr int threads = 8;
    constexpr int perThread = 40;
    std::atomic<int> completed{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, &completed] {
            for (int i = 0; i < perThread; ++i) {
                const auto name = "Analytics~" + std::to_string(t) + "-" + std::to_string(i) + ".log.zip";
                vitrane::app::FileUploadOutcome outcome{
                    .succeeded = false, .error = foundation::network::TolvarNetworkError::requestMapping("refused")};
                LogUploader::handleUpload(fs::path("/nowhere") / name, LogUploadType::analytics, std::move(outcome),
                    [&completed](const auto&) { ++completed; });
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return completed == threads * perThread; }, 30s));
    EXPECT_EQ(pending(LogUploadType::analytics).size(), static_cast<std::size_t>(threads * perThread));
}
