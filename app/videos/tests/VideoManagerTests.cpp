#include "app/videos/VideoManager.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/folders/FolderSwap.h"
#include "app/videos/tests/VideoTestSupport.h"
#include "foundation/extensions/HexDigits.h"
#include "foundation/extensions/PercentDecoding.h"
#include "foundation/logging/Configuration.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/MutexPolicy.h"
#include "testsupport/ChildTestProgram.h"
#include "testsupport/logging/LogRecorder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

extern char** environ;

namespace videos_tests {
namespace {

using vitrane::app::VideoManager;
using vitrane::app::VideoReadingError;
using vitrane::app::ZMMItem;
using vitrane::ui::AttractLoopPlaylist;
using vitrane::ui::AttractLoopVideo;

constexpr const char* twoClipPlaylist
    = R"({"portrait": [{"fileName": "a.webm", "duration": 4}], "landscape": [{"fileName": "b.webm", "duration": 6.5}]})";

class VideoManagerTest : public ::testing::Test {
protected:
    fs::path installed() const { return temp_.path() / "data" / "videos"; }
    fs::path downloads() const { return temp_.path() / "cache" / "videos"; }
    fs::path installedType(ZMMItem::ZMMType type) const { return VideoManager::typeFolder(installed(), type); }

    // A type folder of the installed videos with a playlist and the two clips it names.
    void installFolder(ZMMItem::ZMMType type, const std::string& playlist = twoClipPlaylist)
    {
        const auto folder = installedType(type);
        writeText(folder / "playlist.json", playlist);
        writeText(folder / "a.webm", "A");
        writeText(folder / "b.webm", "B");
    }

    testsupport::TempFolder temp_{"app-videos"};
    std::shared_ptr<vitrane::app::Session> session_ = makeSession(temp_.path());
    VideoManager manager_{{session_, installed(), downloads()}};
};

using PlaylistResult = foundation::Result<AttractLoopPlaylist, VideoReadingError>;

PlaylistResult parse(const fs::path& folder, const std::vector<std::string>& names)
{
    std::vector<fs::path> entries;
    for (const auto& name : names)
        entries.push_back(folder / name);
    return VideoManager::parsePlaylist(entries);
}

TEST_F(VideoManagerTest, APlaylistResolvesEachEntryToItsFileKeepingDurations)
{
    const auto folder = temp_.path() / "list";
    writeText(folder / "zmm-playlist.json", twoClipPlaylist);
    const auto playlist = parse(folder, {"a.webm", "zmm-playlist.json", "b.webm"});
    ASSERT_TRUE(playlist.isSuccess()) << playlist.error().description();
    EXPECT_EQ(playlist.value(),
        (AttractLoopPlaylist{std::vector<AttractLoopVideo>{{"a.webm", 4, fileURL(folder / "a.webm")}},
            std::vector<AttractLoopVideo>{{"b.webm", 6.5, fileURL(folder / "b.webm")}}}));
}

// A file named exactly as the entry wins over an earlier file whose name merely contains it; only
// without one does the containing name serve.
TEST_F(VideoManagerTest, EntriesTakeTheFileOfExactlyTheirNameBeforeAContainingOne)
{
    const auto folder = temp_.path() / "list";
    writeText(folder / "p.json",
        R"({"landscape": [{"fileName": "a.webm", "duration": 1},)"
        R"( {"fileName": "clip", "duration": 2}, {"fileName": "a.webm", "duration": 3}]})");
    const auto playlist = parse(folder, {"aa.webm", "clip-1080.webm", "a.webm", "p.json"});
    ASSERT_TRUE(playlist.isSuccess()) << playlist.error().description();
    const auto& landscape = *playlist.value().landscape;
    ASSERT_EQ(landscape.size(), 3u);
    EXPECT_EQ(landscape[0].url, fileURL(folder / "a.webm"));
    EXPECT_EQ(landscape[1].url, fileURL(folder / "clip-1080.webm"));
    EXPECT_EQ(landscape[2].url, fileURL(folder / "a.webm")) << "one file serves several entries";
    ASSERT_TRUE(playlist.value().portrait.has_value()) << "a missing list reads as an empty one";
    EXPECT_TRUE(playlist.value().portrait->empty());
}

TEST_F(VideoManagerTest, AFolderThatGivesNoPlaylistSaysWhy)
{
    const auto folder = temp_.path() / "list";
    writeText(folder / "good.json", twoClipPlaylist);
    writeText(folder / "bad.json", "{\"portrait\": 3}");
    writeText(folder / "a.webm.json", R"({"portrait": [{"fileName": "a.webm", "duration": 1}]})");
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        VideoReadingError::Kind kind;
    };
    const std::vector<Case> cases{
        {"no json file", {"a.webm", "b.webm"}, VideoReadingError::Kind::playlistJSONNotFound},
        {"case matters", {"a.webm", "P.JSON"}, VideoReadingError::Kind::playlistJSONNotFound},
        {"undecodable", {"bad.json", "a.webm"}, VideoReadingError::Kind::playlistDecodingError},
        {"unreadable", {"missing.json", "a.webm"}, VideoReadingError::Kind::playlistDecodingError},
        {"entry without file", {"good.json", "a.webm"}, VideoReadingError::Kind::urlNotFound},
        {"the playlist serves no entry", {"a.webm.json"}, VideoReadingError::Kind::urlNotFound},
    };
    for (const auto& test : cases) {
        const auto result = parse(folder, test.entries);
        ASSERT_TRUE(result.isFailure()) << test.name;
        EXPECT_EQ(result.error().kind, test.kind) << test.name;
    }
}

TEST_F(VideoManagerTest, TheCurrentPlaylistIsReadWhenUsable)
{
    installFolder(ZMMItem::ZMMType::current);
    installFolder(ZMMItem::ZMMType::fallback, R"({"portrait": []})");
    const auto events = testsupport::SystemEventRecorder::errors();
    const auto playlist = manager_.downloadedPlaylist(ZMMItem::ZMMType::current);
    ASSERT_TRUE(playlist.has_value());
    ASSERT_EQ(playlist->landscape->size(), 1u);
    EXPECT_EQ(playlist->landscape->front().url, fileURL(installedType(ZMMItem::ZMMType::current) / "b.webm"));
    EXPECT_TRUE(events->messages().empty());
}

TEST_F(VideoManagerTest, AnUnusableCurrentFolderFallsBackWithItsMessages)
{
    const std::string debugLine = "No videos found for type: current. Trying for type fallback";
    struct Case {
        const char* name;
        // Writes the current folder: nothing, an empty folder or one without a playlist.
        std::function<void(const fs::path&)> prepare;
        bool parsingFailed;
    };
    const std::vector<Case> cases{
        {"no folder", [](const fs::path&) {}, false},
        {"empty folder", [](const fs::path& folder) { fs::create_directories(folder); }, false},
        {"no json file", [](const fs::path& folder) { writeText(folder / "a.webm", "A"); }, true},
    };
    installFolder(ZMMItem::ZMMType::fallback);
    for (const auto& test : cases) {
        fs::remove_all(installedType(ZMMItem::ZMMType::current));
        test.prepare(installedType(ZMMItem::ZMMType::current));
        const auto events = testsupport::SystemEventRecorder::errors();
        const testsupport::LogRecorder log;
        const auto playlist = manager_.downloadedPlaylist(ZMMItem::ZMMType::current);
        ASSERT_TRUE(playlist.has_value()) << test.name;
        EXPECT_EQ(playlist->portrait->front().url, fileURL(installedType(ZMMItem::ZMMType::fallback) / "a.webm"))
            << test.name;
        EXPECT_EQ(events->countStartingWith("Parsing playlist failed. Error: "), test.parsingFailed ? 1u : 0u)
            << test.name;
        EXPECT_EQ(events->messages().size(), test.parsingFailed ? 1u : 0u) << test.name;
        EXPECT_EQ(log.messages(foundation::logging::Level::debug), std::vector<std::string>{debugLine}) << test.name;
    }
}

TEST_F(VideoManagerTest, NeitherTypeUsableGivesNothing)
{
    writeText(installedType(ZMMItem::ZMMType::current) / "a.webm", "A");
    const auto events = testsupport::SystemEventRecorder::errors();
    EXPECT_FALSE(manager_.downloadedPlaylist(ZMMItem::ZMMType::current).has_value());
    EXPECT_EQ(events->count("No videos found for type: fallback"), 1u);
    EXPECT_EQ(events->countStartingWith("Parsing playlist failed. Error: "), 1u);
    EXPECT_EQ(events->messages().size(), 2u);
}

TEST_F(VideoManagerTest, InstallingReplacesTheInstalledVideosWithTheDownloadArea)
{
    installFolder(ZMMItem::ZMMType::current);
    writeText(downloads() / "current" / "new.webm", "N");
    writeText(downloads() / "fallback" / "f.webm", "F");
    const auto events = testsupport::SystemEventRecorder::errors();
    manager_.installVideos();
    EXPECT_TRUE(events->messages().empty());
    EXPECT_EQ(readText(installed() / "current" / "new.webm"), "N");
    EXPECT_EQ(readText(installed() / "fallback" / "f.webm"), "F");
    EXPECT_FALSE(fs::exists(installed() / "current" / "a.webm")) << "replaced, not merged";
    EXPECT_TRUE(session_->videoInstallDate().has_value());
    EXPECT_TRUE(fs::exists(downloads() / "current" / "new.webm")) << "copied, not moved";
    std::vector<fs::path> besides;
    for (const auto& entry : fs::directory_iterator(installed().parent_path()))
        besides.push_back(entry.path().filename());
    EXPECT_EQ(besides, std::vector<fs::path>{"videos"}) << "no staging folder left";
}

// The installed videos go only once the new ones are in place.
TEST_F(VideoManagerTest, AFailedInstallKeepsTheInstalledVideos)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases{
        {"no download area", [] {}},
        {"uncopyable entry",
            [this] {
                writeText(downloads() / "current" / "new.webm", "N");
                ASSERT_EQ(::mkfifo((downloads() / "current" / "pipe").c_str(), 0600), 0);
            }},
    };
    for (const auto& test : cases) {
        fs::remove_all(downloads());
        test.prepare();
        installFolder(ZMMItem::ZMMType::current);
        const auto events = testsupport::SystemEventRecorder::errors();
        manager_.installVideos();
        EXPECT_EQ(events->countStartingWith("Install Videos error: "), 1u) << test.name;
        EXPECT_EQ(readText(installed() / "current" / "a.webm"), "A") << test.name;
        EXPECT_FALSE(fs::exists(installed() / "current" / "new.webm")) << test.name;
        EXPECT_FALSE(session_->videoInstallDate().has_value()) << test.name;
    }
}

// Addresses of paths with a space, "%" or "#" (which an address would read as an escape or a
// fragment) lead back to the file.
TEST_F(VideoManagerTest, FileURLsEscapeThePathAndLeadBackToTheFile)
{
    const std::string clip = "clip #1 50%.webm";
    for (const std::string name : {"with space", "100%", "take#2", "a %20 b#c"}) {
        const auto folder = temp_.path() / name;
        writeText(folder / "p.json", R"({"landscape": [{"fileName": ")" + clip + R"(", "duration": 1}]})");
        writeText(folder / clip, "C");
        const auto playlist = parse(folder, {"p.json", clip});
        ASSERT_TRUE(playlist.isSuccess()) << name << ": " << playlist.error().description();
        const auto url = playlist.value().landscape->front().url.value_or("");
        ASSERT_TRUE(url.starts_with("file:///")) << url;
        EXPECT_EQ(url.find_first_of(" #?"), std::string::npos) << url;
        for (auto at = url.find('%'); at != std::string::npos; at = url.find('%', at + 1)) {
            EXPECT_TRUE(at + 2 < url.size() && foundation::hexDigitValue(url[at + 1]) >= 0
                && foundation::hexDigitValue(url[at + 2]) >= 0)
                << "every \"%\" starts an escape: " << url;
        }
        EXPECT_EQ(fs::path(foundation::percentDecoded(std::string_view(url).substr(7))), folder / clip) << url;
    }
}

// ---- A kill in the middle of an installation

constexpr const char* swapRootVariable = "VITRANE_VIDEO_SWAP_ROOT";
using testsupport::faultPointVariable;

// Run by the test below in a program of its own: installs the download area's videos, killed at
// the fault point it is given.
TEST(VideoSwapChild, InstallsUntilKilled)
{
    const char* root = std::getenv(swapRootVariable);
    if (!root)
        GTEST_SKIP() << "run by the kill test only";
    vitrane::app::faultPointHandler().store(&testsupport::dieAtNamedFaultPoint);
    VideoManager({nullptr, fs::path(root) / "data" / "videos", fs::path(root) / "cache" / "videos"}).installVideos();
}

// This test program run as the child above; its status once it ended.
int runSwapChild(const fs::path& root, std::string_view point)
{
    const pid_t child = testsupport::spawnThisTestProgram("VideoSwapChild.*",
        {{swapRootVariable, root.string()}, {faultPointVariable, std::string(point)}}, root / "child.log");
    int status = -1;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return status;
}

// Killed after the copy is whole, between the renames or after them, the next start's recovery
// shows the new videos whole, and nothing is left beside them.
TEST_F(VideoManagerTest, AKillInTheSwapLeavesTheNextStartTheNewVideosWhole)
{
    namespace points = vitrane::app::faultpoints;
    for (const auto point : {points::videosIncomingWhole, points::videosLiveSetAside, points::videosIncomingLive}) {
        SCOPED_TRACE(std::string(point));
        fs::remove_all(installed());
        installFolder(ZMMItem::ZMMType::current);
        writeText(downloads() / "current" / "playlist.json", twoClipPlaylist);
        writeText(downloads() / "current" / "a.webm", "A2");
        writeText(downloads() / "current" / "b.webm", "B2");

        const int status = runSwapChild(temp_.path(), point);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended otherwise (" << status << "):\n"
            << readText(temp_.path() / "child.log");
        fs::remove(temp_.path() / "child.log");

        // The next start.
        const auto recovered = vitrane::app::recoverFolderSwap(vitrane::app::folderSwapPaths(installed()));
        EXPECT_TRUE(recovered.problems.empty());
        const auto playlist = manager_.downloadedPlaylist(ZMMItem::ZMMType::current);
        ASSERT_TRUE(playlist.has_value());
        const auto current = installedType(ZMMItem::ZMMType::current);
        EXPECT_EQ(playlist->portrait->front().url, fileURL(current / "a.webm"));
        EXPECT_EQ(playlist->landscape->front().url, fileURL(current / "b.webm"));
        EXPECT_EQ(readText(current / "a.webm"), "A2");
        EXPECT_EQ(readText(current / "b.webm"), "B2");
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(installed()))
            files.push_back(fs::relative(entry.path(), installed()));
        std::sort(files.begin(), files.end());
        EXPECT_EQ(
            files, (std::vector<fs::path>{"current", "current/a.webm", "current/b.webm", "current/playlist.json"}));
        std::vector<fs::path> besides;
        for (const auto& entry : fs::directory_iterator(installed().parent_path()))
            besides.push_back(entry.path().filename());
        EXPECT_EQ(besides, std::vector<fs::path>{"videos"});
    }
}

TEST_F(VideoManagerTest, DeletingTheCurrentVideosKeepsTheFallbackAndForgetsTheExpiry)
{
    installFolder(ZMMItem::ZMMType::current);
    installFolder(ZMMItem::ZMMType::fallback);
    writeText(downloads() / "current" / "a.webm", "A");
    writeText(downloads() / "fallback" / "f.webm", "F");
    session_->setAttractLoopExpiryTimestamp(1700000000);
    manager_.deleteZMMVideos();
    EXPECT_FALSE(fs::exists(installed() / "current"));
    EXPECT_FALSE(fs::exists(downloads() / "current"));
    EXPECT_EQ(readText(installed() / "fallback" / "a.webm"), "A");
    EXPECT_EQ(readText(downloads() / "fallback" / "f.webm"), "F");
    EXPECT_FALSE(session_->attractLoopExpiryTimestamp().has_value());
}

TEST_F(VideoManagerTest, RemovingTheInstalledVideosLogsTheFolderOnlyWhenDebugPasses)
{
    {
        const testsupport::LogRecorder log;
        manager_.removeExistingVideos();
        EXPECT_TRUE(log.messages().empty()) << "nothing to delete";
        installFolder(ZMMItem::ZMMType::current);
        manager_.removeExistingVideos();
        EXPECT_EQ(log.messages(foundation::logging::Level::debug),
            std::vector<std::string>{"Will delete dir: " + installed().string()});
        EXPECT_FALSE(fs::exists(installed()));
    }
    using namespace foundation::logging;
    auto manager = LogManager::make();
    auto appender = std::make_shared<EntryListAppender>();
    manager->updateLogger(LogName::root(), Configuration::make(Level::info, {appender}),
        MutexPolicy::lock(std::make_shared<std::mutex>()));
    Log::configure(manager, LogName::root());
    installFolder(ZMMItem::ZMMType::fallback);
    manager_.removeExistingVideos();
    Log::configure(LogManager::shared(), LogName::root());
    EXPECT_FALSE(fs::exists(installed()));
    EXPECT_TRUE(appender->currentEntries().empty());
}

} // namespace
} // namespace videos_tests
