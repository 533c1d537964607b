#include "app/videos/VideoDownloadManager.h"

#include <ctime>

#include <gtest/gtest.h>

#include "app/configuration/BaseConfiguration.h"
#include "app/errors/QVAError.h"
#include "app/server/tests/ServerTestSupport.h"
#include "app/support/FileDigest.h"
#include "app/videos/VideoManager.h"
#include "app/videos/tests/VideoTestSupport.h"
#include "platform/progress/Progress.h"
#include "platform/time/Clock.h"
#include "testsupport/media/VideoClips.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace videos_tests {
namespace {

using vitrane::app::MediaDownloadInProgressError;
using vitrane::app::MediaListError;
using vitrane::app::QVAError;
using vitrane::app::VideoDownloadManager;
using vitrane::app::VideoManager;
using vitrane::app::ZMMItem;

constexpr const char* listPath = "/api/v1/zmm/content";
constexpr const char* updatePath = "/api/v1/device/update/zmm";

bool isQVA(const foundation::AnyError* error, QVAError::Kind kind)
{
    const auto* qva = error ? error->as<QVAError>() : nullptr;
    return qva && qva->kind() == kind;
}
bool isQVA(const foundation::AnyError& error, QVAError::Kind kind)
{
    return isQVA(&error, kind);
}

// A moment of the local calendar.
platform::Clock::WallTime localTime(int year, int month, int day, int hour, int minute)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    return platform::Clock::WallTime(std::chrono::seconds(std::mktime(&local)));
}

std::int64_t seconds(platform::Clock::WallTime time)
{
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// One file of a media item as the server lists it.
struct Listed {
    std::string name;
    std::string url;
    std::string md5;
};

std::string fileJSON(const Listed& file, bool video)
{
    if (video)
        return R"({"zmmFileName":")" + file.name + R"(","zmmFileTotalSize":1,"cdnUrl":")" + file.url + R"(","md5":")"
            + file.md5 + "\"}";
    return R"({"playlistMetadataFileName":")" + file.name + R"(","cdnUrl":")" + file.url + R"(","md5":")" + file.md5
        + "\"}";
}

std::string itemJSON(const std::string& type, std::optional<std::int64_t> expiry, const std::vector<Listed>& videos,
    const std::vector<Listed>& playlists = {})
{
    std::string text = R"({"type":")" + type + "\"";
    if (expiry)
        text += R"(,"expirationDate":)" + std::to_string(*expiry);
    text += R"(,"zmmFiles":[)";
    for (std::size_t i = 0; i < videos.size(); ++i)
        text += (i ? "," : "") + fileJSON(videos[i], true);
    text += R"(],"playlistMetadataFiles":[)";
    for (std::size_t i = 0; i < playlists.size(); ++i)
        text += (i ? "," : "") + fileJSON(playlists[i], false);
    return text + "]}";
}

std::string listJSON(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i ? "," : "") + items[i];
    return text + "]";
}

// The configuration values a test sets, and nothing else.
class FixedConfiguration final : public vitrane::app::ConfigurationGetValueProtocol {
public:
    std::optional<vitrane::app::PropertyListValue> getValue(std::string_view keyPath) const override
    {
        const auto found = values.find(std::string(keyPath));
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
    std::map<std::string, vitrane::app::PropertyListValue> values;
};

// The download and video managers over the test content server, which also serves the files.
class VideoDownloadTest : public server_tests::ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        standard_->set(std::string(vitrane::app::Session::Keys::storeNumber), platform::DefaultsValue("R123"));
        videoManager_ = std::make_shared<VideoManager>(VideoManager::Collaborators{session_, installed(), downloads()});
        manager_ = makeManager();
    }
    void TearDown() override
    {
        downloader_.reset();
        ServerFixture::TearDown();
    }

    std::shared_ptr<VideoDownloadManager> makeManager(
        std::function<std::optional<std::string>()> productType = [] { return std::optional<std::string>("Abc12_3"); })
    {
        VideoDownloadManager::Collaborators collaborators;
        collaborators.session = session_;
        collaborators.requestManager = ServerFixture::manager_;
        collaborators.videoManager = videoManager_;
        collaborators.productType = std::move(productType);
        collaborators.downloadArea = downloads();
        collaborators.cdnConfiguration = server_.sessionConfiguration();
        collaborators.configuration = configuration_;
        return std::make_shared<VideoDownloadManager>(std::move(collaborators));
    }

    fs::path installed() const { return temp_.path() / "data" / "videos"; }
    fs::path downloads() const { return temp_.path() / "cache" / "videos"; }

    // Serves the bytes at "/cdn/<name>"; the file as the list names it, with its digest.
    Listed serve(const std::string& name, const std::string& bytes)
    {
        const auto file = temp_.path() / "served" / name;
        writeText(file, bytes);
        server_.serveFile("/cdn/" + name, file);
        return {name, server_.baseURL() + "/cdn/" + name, vitrane::app::md5HexDigest(file).value()};
    }
    Listed serveFile(const fs::path& file)
    {
        const auto name = file.filename().string();
        server_.serveFile("/cdn/" + name, file);
        return {name, server_.baseURL() + "/cdn/" + name, vitrane::app::md5HexDigest(file).value()};
    }

    VideoDownloadManager::ItemsResult downloadForDeviceType(const std::string& type = "Desk")
    {
        std::optional<VideoDownloadManager::ItemsResult> outcome;
        progress_ = downloader_->downloadVideos(VideoDownloadManager::ZMMDeviceType{type},
            [&](VideoDownloadManager::ItemsResult result) { outcome.emplace(std::move(result)); });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60)));
        return outcome.value_or(VideoDownloadManager::ItemsResult::failure(std::string("no completion")));
    }

    foundation::TaskOutcome downloadUpdate()
    {
        std::optional<foundation::TaskOutcome> outcome;
        downloader_->downloadVideos(VideoDownloadManager::NotifyUUID{"ZMM-1"}, [&](foundation::TaskOutcome result) {
            EXPECT_TRUE(platform::DispatchQueue::isMainThread());
            outcome.emplace(std::move(result));
        });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60)));
        return outcome.value_or(foundation::TaskOutcome::failure(std::string("no completion")));
    }

    std::size_t cdnRequests() const
    {
        std::size_t count = 0;
        for (const auto& request : server_.requests())
            count += request.path.starts_with("/cdn/") ? 1 : 0;
        return count;
    }

    // Moves the clock that retry timers run on.
    static void advance(platform::ManualClock& clock, std::chrono::nanoseconds delta)
    {
        clock.advance(delta);
        testsupport::drainMainLoop();
    }
    bool sawMessageStarting(const testsupport::SystemEventRecorder& events, const std::string& start) const
    {
        const auto messages = events.messages();
        return std::any_of(
            messages.begin(), messages.end(), [&](const std::string& message) { return message.starts_with(start); });
    }

    std::shared_ptr<FixedConfiguration> configuration_ = std::make_shared<FixedConfiguration>();
    std::shared_ptr<VideoManager> videoManager_;
    std::shared_ptr<VideoDownloadManager> manager_;
    std::shared_ptr<VideoDownloadManager>& downloader_ = manager_;
    std::shared_ptr<platform::Progress> progress_;
};

// The device-type form keeps what expires today, whatever the hour, and drops what expired on an
// earlier day.
TEST_F(VideoDownloadTest, ItemsExpiredBeforeTodayAreDroppedAndTheRestDownloaded)
{
    platform::ManualClock clock(localTime(2026, 3, 10, 12, 0));
    platform::ScopedClock scoped(clock);
    const auto today = serve("today.webm", "today");
    const auto yesterday = serve("yesterday.webm", "yesterday");
    server_.script("GET", listPath,
        testsupport::ScriptedAnswer{.body = listJSON({
                                        itemJSON("CURRENT", seconds(localTime(2026, 3, 10, 0, 30)), {today}),
                                        itemJSON("FALLBACK", seconds(localTime(2026, 3, 9, 23, 0)), {yesterday}),
                                    })});
    writeText(downloads() / "fallback" / "stale.webm", "stale");
    const auto result = downloadForDeviceType("Desk");
    ASSERT_TRUE(result.isSuccess()) << result.error().description();
    ASSERT_EQ(result.value().size(), 1u);
    EXPECT_EQ(result.value().front().type, ZMMItem::ZMMType::current);
    EXPECT_EQ(readText(downloads() / "current" / "today.webm"), "today");
    EXPECT_FALSE(fs::exists(downloads() / "fallback")) << "the area was emptied first";
    EXPECT_EQ(server_.requests("/cdn/yesterday.webm").size(), 0u);
    EXPECT_DOUBLE_EQ(progress_->fractionCompleted(), 1.0);
    EXPECT_EQ(progress_->totalUnitCount(), 2);
    EXPECT_EQ(downloader_->surrogateDeviceTypeForDownload(), "Desk");
    EXPECT_FALSE(fs::exists(installed())) << "this form installs nothing";

    const auto sent = server_.requests(listPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().parameter("store-number"), "R123");
    EXPECT_EQ(sent.front().parameter("product-model-identifier"), "Abc12_3");
    EXPECT_EQ(sent.front().parameter("zmm-device-type"), "Desk");
}

TEST_F(VideoDownloadTest, AListOfOnlyExpiredItemsFailsAndLeavesTheAreaEmpty)
{
    const auto file = serve("old.webm", "old");
    server_.script("GET", listPath, testsupport::ScriptedAnswer{.body = listJSON({itemJSON("CURRENT", 1000, {file})})});
    writeText(downloads() / "current" / "stale.webm", "stale");
    EXPECT_FALSE(downloader_->isFailedWithNoVideoError());
    const auto result = downloadForDeviceType();
    EXPECT_TRUE(isQVA(result.error(), QVAError::Kind::noMatchingPublishedVideos));
    EXPECT_TRUE(downloader_->isFailedWithNoVideoError());
    EXPECT_TRUE(fs::is_directory(downloads()));
    EXPECT_TRUE(fs::is_empty(downloads()));
    EXPECT_EQ(cdnRequests(), 0u);
}

TEST_F(VideoDownloadTest, MissingStoreOrModelFailsAtOnceWithoutARequest)
{
    standard_->removeObject(std::string(vitrane::app::Session::Keys::storeNumber));
    bool called = false;
    downloader_->downloadVideos(VideoDownloadManager::ZMMDeviceType{"Desk"}, [&](VideoDownloadManager::ItemsResult r) {
        called = true;
        EXPECT_TRUE(isQVA(r.error(), QVAError::Kind::storeNotSelected));
    });
    EXPECT_TRUE(called) << "before returning";

    standard_->set(std::string(vitrane::app::Session::Keys::storeNumber), platform::DefaultsValue("R123"));
    downloader_ = makeManager([] { return std::optional<std::string>(); });
    called = false;
    downloader_->downloadVideos(VideoDownloadManager::ZMMDeviceType{"Desk"}, [&](VideoDownloadManager::ItemsResult r) {
        called = true;
        EXPECT_TRUE(isQVA(r.error(), QVAError::Kind::productModelIdentifierMissing));
    });
    EXPECT_TRUE(called);
    EXPECT_TRUE(server_.requests().empty());
}

// A list that breaks a rule fails whole: nothing is emptied, fetched or installed.
TEST_F(VideoDownloadTest, AListThatDoesNotDecodeFailsThePushFormAndTouchesNothing)
{
    const auto file = serve("a.webm", "a");
    const auto good = itemJSON("CURRENT", std::nullopt, {file});
    const std::vector<std::pair<std::string, std::string>> cases{
        {"lower-case type", listJSON({itemJSON("current", std::nullopt, {file})})},
        {"missing total size",
            R"([{"type":"CURRENT","zmmFiles":[{"zmmFileName":"a.webm","cdnUrl":")" + file.url + R"(","md5":")"
                + file.md5 + R"("}],"playlistMetadataFiles":[]}])"},
    };
    writeText(installed() / "current" / "old.webm", "old");
    writeText(downloads() / "current" / "kept.webm", "kept");
    for (const auto& [name, body] : cases) {
        server_.script("GET", updatePath, testsupport::ScriptedAnswer{.body = body});
        const auto events = testsupport::SystemEventRecorder::errors();
        EXPECT_TRUE(downloadUpdate().isFailure()) << name;
        EXPECT_EQ(events->count("download video bundle failed"), 1u) << name;
        EXPECT_EQ(readText(installed() / "current" / "old.webm"), "old") << name;
        EXPECT_EQ(readText(downloads() / "current" / "kept.webm"), "kept") << name;
    }
    EXPECT_EQ(cdnRequests(), 0u);
    EXPECT_EQ(server_.requests(updatePath).front().parameter("notifyUUID"), "ZMM-1");
}

TEST_F(VideoDownloadTest, AnEmptyPushListFailsAndKeepsTheInstalledVideos)
{
    server_.script("GET", updatePath, testsupport::ScriptedAnswer{.body = "[]"});
    writeText(installed() / "current" / "old.webm", "old");
    const auto events = testsupport::SystemEventRecorder::errors();
    const auto outcome = downloadUpdate();
    ASSERT_TRUE(outcome.isFailure());
    EXPECT_EQ(events->countStartingWith("Error: "), 1u);
    EXPECT_EQ(events->count("download video bundle failed"), 1u);
    EXPECT_EQ(events->messages().size(), 2u);
    EXPECT_EQ(readText(installed() / "current" / "old.webm"), "old");
}

TEST_F(VideoDownloadTest, ADigestMismatchEndsTheBatchWithoutWaitingForOtherDownloads)
{
    auto bad = serve("bad.webm", "bad");
    bad.md5 = "0123456789abcdef0123456789abcdef";
    const auto slow = serve("slow.webm", "slow");
    server_.script("GET", "/cdn/slow.webm", testsupport::ScriptedAnswer{.body = "slow", .held = true});
    server_.script("GET", listPath,
        testsupport::ScriptedAnswer{.body = listJSON({itemJSON("CURRENT", std::nullopt, {bad, slow})})});
    const auto events = testsupport::SystemEventRecorder::errors();
    const auto result = downloadForDeviceType();
    EXPECT_TRUE(isQVA(result.error(), QVAError::Kind::fileHashMismatch));
    EXPECT_FALSE(fs::exists(downloads() / "current" / "bad.webm")) << "an unverified file does not stay";
    EXPECT_FALSE(fs::exists(downloads() / "current" / "slow.webm")) << "still held by the server";
    EXPECT_EQ(events->countStartingWith("Failed to complete sequence video download failed: "), 1u);
    EXPECT_LT(progress_->fractionCompleted(), 1.0);
    server_.release("GET", "/cdn/slow.webm");
}

// Published names are joined onto the type folder and addresses must all be fetched: a name that
// leaves the folder, or an address that is no URL, fails the batch before anything is fetched.
TEST_F(VideoDownloadTest, UnsafeNamesAndBadAddressesFailTheBatchBeforeAnyDownload)
{
    const auto good = serve("good.webm", "good");
    const auto escape = serve("escape.webm", "escape");
    struct Case {
        const char* name;
        std::string item;
        MediaListError::Kind kind;
    };
    const std::vector<Case> cases{
        {"parent in a video name",
            itemJSON("CURRENT", std::nullopt, {good, {"../escape.webm", escape.url, escape.md5}}),
            MediaListError::Kind::unsafeFileName},
        {"absolute playlist name",
            itemJSON("FALLBACK", std::nullopt, {good}, {{(temp_.path() / "p.json").string(), escape.url, escape.md5}}),
            MediaListError::Kind::unsafeFileName},
        {"nested name", itemJSON("CURRENT", std::nullopt, {good, {"sub/escape.webm", escape.url, escape.md5}}),
            MediaListError::Kind::unsafeFileName},
        {"address that is no URL", itemJSON("CURRENT", std::nullopt, {good, {"x.webm", "no url", escape.md5}}),
            MediaListError::Kind::invalidURL},
    };
    for (const auto& test : cases) {
        server_.script("GET", listPath, testsupport::ScriptedAnswer{.body = listJSON({test.item})});
        const auto events = testsupport::SystemEventRecorder::errors();
        const auto result = downloadForDeviceType();
        ASSERT_TRUE(result.isFailure()) << test.name;
        const auto* error = result.error().as<MediaListError>();
        ASSERT_NE(error, nullptr) << test.name << ": " << result.error().description();
        EXPECT_EQ(error->kind, test.kind) << test.name;
        EXPECT_EQ(events->countStartingWith("Error: "), 1u) << test.name;
        EXPECT_EQ(cdnRequests(), 0u) << test.name;
        EXPECT_FALSE(fs::exists(downloads().parent_path() / "escape.webm")) << test.name;
        EXPECT_FALSE(fs::exists(temp_.path() / "p.json")) << test.name;
    }
}

// A second media download would empty the area the running one fills: it is refused, also when it
// comes through another manager.
TEST_F(VideoDownloadTest, ASecondMediaDownloadIsRefusedWhileOneRuns)
{
    const auto file = serve("a.webm", "a");
    server_.script("GET", updatePath,
        testsupport::ScriptedAnswer{.body = listJSON({itemJSON("CURRENT", std::nullopt, {file})}), .held = true});
    // Held beyond the test's frame: a refusal that fails the test must not leave a dangling sink.
    const auto first = std::make_shared<std::optional<foundation::TaskOutcome>>();
    downloader_->downloadVideos(VideoDownloadManager::NotifyUUID{"ZMM-1"},
        [first](foundation::TaskOutcome result) { first->emplace(std::move(result)); });
    ASSERT_TRUE(server_.waitForRequests(1, updatePath));

    const auto other = makeManager();
    for (const auto& manager : {downloader_, other}) {
        std::optional<VideoDownloadManager::ItemsResult> refused;
        manager->downloadVideos(VideoDownloadManager::ZMMDeviceType{"Desk"},
            [&](VideoDownloadManager::ItemsResult result) { refused.emplace(std::move(result)); });
        ASSERT_TRUE(refused.has_value()) << "refused at once";
        EXPECT_NE(refused->error().as<MediaDownloadInProgressError>(), nullptr);
    }
    std::optional<foundation::TaskOutcome> pushRefused;
    other->downloadVideos(VideoDownloadManager::NotifyUUID{"ZMM-2"},
        [&](foundation::TaskOutcome result) { pushRefused.emplace(std::move(result)); });
    ASSERT_TRUE(pushRefused.has_value());
    EXPECT_NE(pushRefused->error()->as<MediaDownloadInProgressError>(), nullptr);
    EXPECT_EQ(server_.requests(listPath).size(), 0u);

    server_.release("GET", updatePath);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return first->has_value(); }, std::chrono::seconds(60)));
    ASSERT_TRUE((*first)->isSuccess()) << (*first)->error()->description();
    server_.script(
        "GET", listPath, testsupport::ScriptedAnswer{.body = listJSON({itemJSON("CURRENT", std::nullopt, {file})})});
    EXPECT_TRUE(downloadForDeviceType().isSuccess()) << "free again once the first has ended";
}

TEST_F(VideoDownloadTest, TheExpiryOfTheFirstCurrentItemIsRecorded)
{
    const std::string key(vitrane::app::Session::Keys::attractLoopExpiryTimestamp);
    auto item = [](ZMMItem::ZMMType type, std::optional<std::int64_t> expiry) {
        ZMMItem made;
        made.type = type;
        made.expirationDate = expiry;
        return made;
    };
    struct Case {
        const char* name;
        std::vector<ZMMItem> items;
        std::optional<std::int64_t> stored;
    };
    const std::vector<Case> cases{
        {"first current item's expiry",
            {item(ZMMItem::ZMMType::fallback, 5), item(ZMMItem::ZMMType::current, 7),
                item(ZMMItem::ZMMType::current, 9)},
            7},
        {"current item without expiry removes the key", {item(ZMMItem::ZMMType::current, std::nullopt)}, std::nullopt},
        {"no current item leaves the key", {item(ZMMItem::ZMMType::fallback, 5)}, 42},
        {"empty list leaves the key", {}, 42},
    };
    for (const auto& test : cases) {
        session_->setAttractLoopExpiryTimestamp(42);
        VideoDownloadManager::storeAttractLoopExpiry(test.items, *session_);
        EXPECT_EQ(session_->attractLoopExpiryTimestamp(), test.stored) << test.name;
    }
}

TEST_F(VideoDownloadTest, FilteringComparesLocalCalendarDays)
{
    platform::ManualClock clock(localTime(2026, 3, 10, 0, 5));
    platform::ScopedClock scoped(clock);
    auto item = [](std::optional<platform::Clock::WallTime> expiry) {
        ZMMItem made;
        if (expiry)
            made.expirationDate = seconds(*expiry);
        return made;
    };
    const std::vector<ZMMItem> items{item(localTime(2026, 3, 9, 23, 59)), item(std::nullopt),
        item(localTime(2026, 3, 10, 0, 0)), item(localTime(2026, 3, 11, 8, 0)), item(localTime(2025, 3, 12, 8, 0))};
    const auto kept = VideoDownloadManager::filterExpiredItems(items);
    EXPECT_EQ(kept, (std::vector<ZMMItem>{items[1], items[2], items[3]}));
}

// The whole road on the loopback server: a push-form update of two clips and their playlist is
// downloaded, verified and installed, and the screensaver's playlist names the installed files.
TEST_F(VideoDownloadTest, APushUpdateInstallsClipsThatThePlaylistThenPlays)
{
    const auto clips = temp_.path() / "clips";
    fs::create_directories(clips);
    const auto red = serveFile(testsupport::media::encodeVideo(clips, "red", 0.4, "red"));
    const auto blue = serveFile(testsupport::media::encodeVideo(clips, "blue", 0.6, "blue"));
    const auto playlist = serve("attract-playlist.json",
        R"({"landscape":[{"fileName":"red.webm","duration":0.4},{"fileName":"blue.webm","duration":0.6}]})");
    const auto expiry = seconds(platform::Clock::current().now()) + 86400;
    server_.script("GET", updatePath,
        testsupport::ScriptedAnswer{.body = listJSON({itemJSON("CURRENT", expiry, {red, blue}, {playlist})})});
    writeText(installed() / "current" / "old.webm", "old");

    const auto events = testsupport::SystemEventRecorder::errors();
    const auto outcome = downloadUpdate();
    ASSERT_TRUE(outcome.isSuccess()) << outcome.error()->description();
    EXPECT_TRUE(events->messages().empty());
    EXPECT_EQ(session_->attractLoopExpiryTimestamp(), expiry);
    EXPECT_TRUE(session_->videoInstallDate().has_value());
    EXPECT_FALSE(fs::exists(installed() / "current" / "old.webm"));

    const auto played = videoManager_->downloadedPlaylist(ZMMItem::ZMMType::current);
    ASSERT_TRUE(played.has_value());
    ASSERT_EQ(played->landscape->size(), 2u);
    EXPECT_EQ(played->landscape->at(0).url, fileURL(installed() / "current" / "red.webm"));
    EXPECT_DOUBLE_EQ(played->landscape->at(0).duration, 0.4);
    EXPECT_EQ(played->landscape->at(1).url, fileURL(installed() / "current" / "blue.webm"));
    EXPECT_DOUBLE_EQ(played->landscape->at(1).duration, 0.6);
    EXPECT_EQ(readText(installed() / "current" / "red.webm"), readText(clips / "red.webm"));
    EXPECT_TRUE(played->portrait->empty());
}

// Retries are granted by a caller: with a budget of two and a pause of 5 seconds, a failed repeat
// of the remembered device type's download schedules the next, and a successful one installs the
// videos and leaves nothing pending.
TEST_F(VideoDownloadTest, ARetryRepeatsTheRememberedDownloadUntilOneSucceeds)
{
    platform::ManualClock clock(platform::Clock::current().now());
    platform::ScopedClock scoped(clock);
    configuration_->values["VideoDownloadTimerInterval"] = std::int64_t(5);
    downloader_ = makeManager();
    server_.script("GET", listPath, testsupport::ScriptedAnswer{.status = 500, .body = "{}"});
    ASSERT_TRUE(downloadForDeviceType("Desk").isFailure());
    EXPECT_FALSE(downloader_->hasPendingDownloadRetry()) << "nothing retries on its own";

    const auto events = testsupport::SystemEventRecorder::install();
    downloader_->setRemainingDownloadRetries(2);
    downloader_->scheduleDownloadRetry();
    EXPECT_TRUE(downloader_->hasPendingDownloadRetry());
    advance(clock, std::chrono::milliseconds(4999));
    EXPECT_EQ(server_.requests(listPath).size(), 1u);
    advance(clock, std::chrono::milliseconds(1));
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return sawMessageStarting(*events, "Video download failed for retry with : "); },
        std::chrono::seconds(60)));
    EXPECT_EQ(events->count(vitrane::ui::SystemEventType::info, "Video download retry"), 1u);
    const auto repeated = server_.requests(listPath);
    ASSERT_EQ(repeated.size(), 2u);
    EXPECT_EQ(repeated.back().parameter("zmm-device-type"), "Desk");
    EXPECT_EQ(repeated.back().parameter("store-number"), "R123");
    EXPECT_EQ(downloader_->remainingDownloadRetries(), 1);
    EXPECT_TRUE(downloader_->hasPendingDownloadRetry()) << "the failure scheduled the next";

    // The push form's way: every listed item, installed once the batch is complete.
    const auto clip = serve("clip.webm", "clip");
    const auto expiry = seconds(platform::Clock::current().now()) + 86400;
    server_.script(
        "GET", listPath, testsupport::ScriptedAnswer{.body = listJSON({itemJSON("CURRENT", expiry, {clip})})});
    advance(clock, std::chrono::seconds(5));
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return fs::exists(installed() / "current" / "clip.webm"); }, std::chrono::seconds(60)));
    EXPECT_EQ(events->count(vitrane::ui::SystemEventType::info, "Video download retry"), 2u);
    EXPECT_EQ(session_->attractLoopExpiryTimestamp(), expiry);
    EXPECT_EQ(downloader_->remainingDownloadRetries(), 0);
    EXPECT_FALSE(downloader_->hasPendingDownloadRetry());
    advance(clock, std::chrono::seconds(60));
    EXPECT_EQ(server_.requests(listPath).size(), 3u);
}

// Without a budget nothing is scheduled; without a remembered device type a retry fails at once,
// and with its budget spent schedules nothing more.
TEST_F(VideoDownloadTest, ARetryNeedsABudgetAndARememberedDeviceType)
{
    platform::ManualClock clock(platform::Clock::current().now());
    platform::ScopedClock scoped(clock);
    const auto events = testsupport::SystemEventRecorder::install();
    downloader_->scheduleDownloadRetry();
    EXPECT_FALSE(downloader_->hasPendingDownloadRetry());

    downloader_->setRemainingDownloadRetries(1);
    downloader_->scheduleDownloadRetry();
    ASSERT_TRUE(downloader_->hasPendingDownloadRetry());
    advance(clock, std::chrono::seconds(59));
    EXPECT_EQ(events->count(vitrane::ui::SystemEventType::info, "Video download retry"), 0u) << "60 seconds by default";
    advance(clock, std::chrono::seconds(1));
    EXPECT_EQ(events->count(vitrane::ui::SystemEventType::info, "Video download retry"), 1u);
    EXPECT_EQ(events->count(vitrane::ui::SystemEventType::error,
                  "Video download failed for retry with : "
                      + QVAError(QVAError::Kind::videoSurrogateDeviceTypeNotFound).description()),
        1u)
        << testing::PrintToString(events->messages());
    EXPECT_EQ(downloader_->remainingDownloadRetries(), 0);
    EXPECT_FALSE(downloader_->hasPendingDownloadRetry());
    EXPECT_TRUE(server_.requests().empty());
}

// Cancelling acts on a pending retry only: it drops the retry and the whole budget. A successful
// batch cancels too.
TEST_F(VideoDownloadTest, CancellingDropsAPendingRetryAndItsBudget)
{
    platform::ManualClock clock(platform::Clock::current().now());
    platform::ScopedClock scoped(clock);
    const auto events = testsupport::SystemEventRecorder::install();
    downloader_->setRemainingDownloadRetries(3);
    downloader_->cancelDownloadRetry();
    EXPECT_EQ(downloader_->remainingDownloadRetries(), 3) << "nothing was pending";
    EXPECT_EQ(events->count("Cancel video download retry"), 0u);

    downloader_->scheduleDownloadRetry();
    downloader_->cancelDownloadRetry();
    EXPECT_EQ(events->count(vitrane::ui::SystemEventType::info, "Cancel video download retry"), 1u);
    EXPECT_EQ(downloader_->remainingDownloadRetries(), 0);
    EXPECT_FALSE(downloader_->hasPendingDownloadRetry());
    advance(clock, std::chrono::seconds(120));
    EXPECT_EQ(events->count("Video download retry"), 0u);

    const auto clip = serve("clip.webm", "clip");
    server_.script(
        "GET", listPath, testsupport::ScriptedAnswer{.body = listJSON({itemJSON("CURRENT", std::nullopt, {clip})})});
    downloader_->setRemainingDownloadRetries(2);
    downloader_->scheduleDownloadRetry();
    ASSERT_TRUE(downloadForDeviceType("Desk").isSuccess());
    EXPECT_EQ(events->count("Cancel video download retry"), 2u);
    EXPECT_EQ(downloader_->remainingDownloadRetries(), 0);
    EXPECT_FALSE(downloader_->hasPendingDownloadRetry());
}

} // namespace
} // namespace videos_tests
