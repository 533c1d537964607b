#include <algorithm>
#include <cctype>

#include "app/folders/ArchiveExtraction.h"
#include "app/registration/tests/RegistrationTestSupport.h"
#include "app/registration/tests/TrickleServer.h"
#include "platform/progress/Progress.h"

namespace registration_tests {
namespace {

class PackageDownloadTest : public RegistrationFixture {
protected:
    // Serves bytes at "/cdn/<name>" and returns their digest.
    std::string serveBytes(const std::string& name, const std::string& bytes)
    {
        const auto file = temp_.path() / "served-bytes" / name;
        archivetests::writeFile(file, bytes);
        server_.serveFile("/cdn/" + name, file);
        return vitrane::app::md5HexDigest(file).value();
    }
};

TEST_F(PackageDownloadTest, AnUpperCaseDigestMatchesAndTheArchiveLandsUnderItsName)
{
    auto digest = serveBytes("p.zip", "archive bytes");
    std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return std::toupper(c); });
    testsupport::LogRecorder logs;
    ASSERT_TRUE(download(server_.baseURL() + "/cdn/p.zip", digest).isSuccess());
    EXPECT_EQ(registration_->cachedPackageFileURL(), downloads() / "p.zip");
    EXPECT_EQ(archivetests::readFile(downloads() / "p.zip"), "archive bytes");
    EXPECT_DOUBLE_EQ(progress_->fractionCompleted(), 1.0);
    EXPECT_TRUE(logs.contains("downloadProgress.fractionCompleted 1.000"));
}

TEST_F(PackageDownloadTest, AddressesWithoutAPlainFileNameFailBeforeAnythingStarts)
{
    const std::string base = server_.baseURL();
    const std::vector<std::string> refused{"not a url", base + "/cdn/", base + "/cdn/.", base + "/cdn/..",
        base + "/cdn/%2E%2E", base + "/cdn/a%2Fb.zip", base};
    for (const auto& address : refused) {
        SCOPED_TRACE(address);
        std::optional<foundation::TaskOutcome> outcome;
        const auto progress = registration_->downloadPackage(
            address, "0123456789abcdef0123456789abcdef", [&](auto result) { outcome.emplace(std::move(result)); });
        ASSERT_TRUE(outcome.has_value()) << "completed before returning";
        EXPECT_TRUE(isQVAError(outcome->error(), QVAError::Kind::unknown));
        EXPECT_DOUBLE_EQ(progress->fractionCompleted(), 0.0);
        EXPECT_FALSE(registration_->cachedPackageFileURL().has_value());
    }
    EXPECT_EQ(events_->countStartingWith("Download Package Error: "), refused.size());
    // Nothing was fetched and nothing was written beside the download folder.
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(fs::is_empty(downloads()));
    EXPECT_EQ(RegistrationManager::archiveFileName("https://h/a/b%20c.zip?x=1#f"), "b c.zip");
}

TEST_F(PackageDownloadTest, AMismatchRemovesTheFileAndLeavesNoArchive)
{
    serveBytes("p.zip", "archive bytes");
    // A previous success is forgotten when the next download starts.
    ASSERT_TRUE(download(
        server_.baseURL() + "/cdn/p.zip", vitrane::app::md5HexDigest(temp_.path() / "served-bytes" / "p.zip").value())
                    .isSuccess());
    const auto outcome = download(server_.baseURL() + "/cdn/p.zip", "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(isQVAError(outcome.error(), QVAError::Kind::fileHashMismatch));
    EXPECT_FALSE(fs::exists(downloads() / "p.zip"));
    EXPECT_FALSE(registration_->cachedPackageFileURL().has_value());
    const server_tests::AnalyticsRecorder::Event event{
        "app-error", "AppError", {{"AppError", "package download error"}}};
    EXPECT_EQ(std::ranges::count(analytics_->events(), event), 1);
}

TEST_F(PackageDownloadTest, TheFailureLineShowsTheErrorTextAsItIs)
{
    // An error text with conversion specifiers must come out as written, not as a format.
    vitrane::app::setLocalizedStringLookup(
        [](std::string_view, std::string_view) { return std::string("bad %s%n%d %%"); });
    serveBytes("p.zip", "archive bytes");
    testsupport::LogRecorder logs;
    const auto outcome = download(server_.baseURL() + "/cdn/p.zip", "0123456789abcdef0123456789abcdef");
    vitrane::app::setLocalizedStringLookup(nullptr);
    ASSERT_TRUE(outcome.isFailure());
    bool found = false;
    for (const auto& message : logs.messages()) {
        if (message.starts_with("Failed to complete sequence ")) {
            found = true;
            EXPECT_NE(message.find(" failed: bad %s%n%d %% lastTask: "), std::string::npos) << message;
            EXPECT_NE(message.find(" totalDuration "), std::string::npos);
            EXPECT_TRUE(message.ends_with(" s")) << message;
        }
    }
    EXPECT_TRUE(found);
}

// What the content network sends is held against what an installation can take: an archive that
// announces more than an unpacking may write (the package limit, or the configuration's smaller
// maximum) is refused before a byte is written, one that only trickles ends at the low-speed
// limit. Each is a failed download, logged once, and leaves nothing in the download folder.
TEST_F(PackageDownloadTest, ArchivesThatCannotFitOrOnlyTrickleFailAndLeaveNothing)
{
    using namespace std::chrono_literals;
    const auto packageLimit = vitrane::app::ArchiveLimits{}.maxTotalBytes;
    const auto digest = serveBytes("p.zip", std::string(4096, 'a'));
    struct Case {
        const char* name;
        // Answered by a trickle server with this header; else the content server's archive.
        std::optional<std::string> header;
        std::chrono::milliseconds pace;
        std::int64_t maximum; // 0: the package limit alone
        std::string reason;
    };
    const Case cases[] = {
        {"past the package limit, nothing sent after the header",
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(packageLimit + 1) + "\r\n\r\n", 0ms, 0,
            "more than the " + std::to_string(packageLimit) + " bytes"},
        {"past the configuration's maximum", std::nullopt, 0ms, 1024, "announces 4096 bytes, more than the 1024"},
        {"a byte a second", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 1s, 0, "too slow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto configuration = server_.sessionConfiguration();
        configuration.maximumDownloadSize = c.maximum;
        configuration.lowSpeedTimeForDownload = 2;
        useCDNConfiguration(configuration);
        std::optional<TrickleServer> trickle;
        if (c.header)
            ASSERT_TRUE(trickle.emplace(*c.header, c.pace).started());
        testsupport::LogRecorder logs;
        const auto outcome = download(trickle ? trickle->url("/cdn/p.zip") : server_.baseURL() + "/cdn/p.zip", digest);
        ASSERT_TRUE(outcome.isFailure());
        EXPECT_NE(outcome.error()->description().find(c.reason), std::string::npos) << outcome.error()->description();
        EXPECT_TRUE(fs::is_empty(downloads()));
        EXPECT_FALSE(registration_->cachedPackageFileURL().has_value());
        const auto messages = logs.messages();
        EXPECT_EQ(std::ranges::count_if(messages,
                      [](const auto& message) { return message.starts_with("Failed to complete sequence "); }),
            1);
    }
}

} // namespace
} // namespace registration_tests
