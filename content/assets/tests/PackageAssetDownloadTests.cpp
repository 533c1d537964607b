#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "content/assets/ImageService.h"
#include "content/assets/PackageAssetDownload.h"
#include "content/assets/tests/AssetTestSupport.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/contentdata/ContentData.h"
#include "content/model/ContentDataEntry.h"
#include "content/package/PackageAssets.h"
#include "content/support/ActivityWindowProgress.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "testsupport/MainLoop.h"

using namespace vitrane::core;
using vitrane::core::assettest::AssetServer;
using vitrane::core::assettest::AssetServerAdapter;
using vitrane::core::assettest::FolderPackage;
using vitrane::core::assettest::pictureBytes;
using vitrane::core::assettest::readAll;
namespace fs = std::filesystem;

namespace {

ContentDataEntry downloadEntry(std::string type, std::string identifier, std::optional<std::string> value,
    bool dynamic = false, std::optional<std::string> customIdentifier = std::nullopt)
{
    ContentDataEntry entry(std::move(type), "", std::move(identifier), std::move(value), "", dynamic);
    entry.customIdentifier = std::move(customIdentifier);
    return entry;
}

std::shared_ptr<ContentData> contentOf(const std::vector<ContentDataEntry>& entries)
{
    auto content = std::make_shared<ContentData>();
    for (const auto& entry : entries)
        content->entriesByID.emplace(entry.identifier, entry);
    return content;
}

// Archive copies served from a folder of the test.
class FolderArchive final : public ContentArchiveService {
public:
    explicit FolderArchive(fs::path folder)
        : folder_(std::move(folder))
    {
    }
    foundation::Future<std::optional<fs::path>> localURL(std::string assetPath) override
    {
        const auto file = folder_ / assetPath;
        return foundation::Future<std::optional<fs::path>>::withValue(
            fs::exists(file) ? std::optional(file) : std::nullopt);
    }

private:
    fs::path folder_;
};

// Configures the shared service for one test and puts it back afterwards.
class SharedServiceScope {
public:
    SharedServiceScope(std::shared_ptr<NetworkRequestManager> manager, std::shared_ptr<ContentArchiveService> archive)
    {
        ImageService::shared()->configure(std::move(manager), std::move(archive));
    }
    ~SharedServiceScope()
    {
        ImageService::shared()->configure(nullptr, nullptr);
        ImageService::shared()->setShouldNotifyAfterDownloads(true);
    }
    SharedServiceScope(const SharedServiceScope&) = delete;
    SharedServiceScope& operator=(const SharedServiceScope&) = delete;
};

AssetDownloadFailure waitFor(const foundation::Future<AssetDownloadFailure>& future)
{
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return future.isCompleted(); }));
    return future.peek().value_or(std::nullopt);
}

} // namespace

TEST(AssetContentEntries, IdentifiersResolveOneStep)
{
    const auto content = contentOf({
        downloadEntry("public.image", "plain", "p.png"),
        downloadEntry("public.image", "custom", "c.png", false, "target"),
        downloadEntry("public.image", "target", "t.png", true),
        downloadEntry("public.link", "link", "plain"),
        downloadEntry("public.link", "chain", "link"),
        downloadEntry("public.link", "dangling", "nowhere"),
        downloadEntry("public.video", "dynamic", "d.mp4", true),
    });
    const auto values = [&](std::vector<std::string> identifiers, bool dynamicOnly) {
        std::set<std::string> found;
        for (const auto& entry : contentEntries(identifiers, {content}, dynamicOnly))
            found.insert(entry.value.value_or(""));
        return found;
    };
    EXPECT_EQ(values({"plain", "plain", "missing"}, false), (std::set<std::string>{"p.png"}));
    EXPECT_EQ(values({"custom"}, false), (std::set<std::string>{"t.png"}));
    EXPECT_EQ(values({"link"}, false), (std::set<std::string>{"p.png"}));
    // One step only: a link to a link ends at the second link.
    EXPECT_EQ(values({"chain"}, false), (std::set<std::string>{"plain"}));
    EXPECT_EQ(values({"dangling"}, false), (std::set<std::string>{"nowhere"}));
    // Only dynamic targets while updating: the custom entry's dynamic target is kept.
    EXPECT_EQ(values({"plain", "custom", "dynamic", "link"}, true), (std::set<std::string>{"t.png", "d.mp4"}));

    // Equal entries of two locales once; entries that differ in any field both.
    auto other = contentOf(
        {downloadEntry("public.image", "plain", "p.png"), downloadEntry("public.video", "dynamic", "d2.mp4", true)});
    EXPECT_EQ(contentEntries({"plain", "dynamic"}, {content, other}, false).size(), 3u);
}

TEST(AssetDownload, ArchiveCopiesNeverOverwriteAndFailWithoutChanges)
{
    FolderPackage fixture;
    const auto archive = fixture.folder.path() / "archive";
    for (const auto* name : {"new.png", "kept.png", "blocked/a.png"}) {
        fs::create_directories((archive / name).parent_path());
        std::ofstream(archive / name) << "archived " << name;
    }
    fixture.write("kept.png", "old");
    std::ofstream(fixture.assets() / "blocked") << "a file where a folder must go";
    fixture.package->setCurrentLocale("en_US");
    fixture.package->contentDataForAllLocales()["en_US"] = contentOf({downloadEntry("public.image", "new", "new.png"),
        downloadEntry("public.image", "kept", "kept.png"), downloadEntry("public.image", "blocked", "blocked/a.png")});
    const SharedServiceScope scope(nullptr, std::make_shared<FolderArchive>(archive));

    EXPECT_FALSE(waitFor(downloadAssets(fixture.package, {"new", "kept"}, false, false)));
    EXPECT_EQ(readAll(fixture.assets() / "new.png"), "archived new.png");
    EXPECT_EQ(readAll(fixture.assets() / "kept.png"), "old");
    // The rescan lists the two pictures and the file in the folder's place.
    EXPECT_EQ(fixture.package->assets.size(), 3u);
    EXPECT_TRUE(ImageService::shared()->shouldNotifyAfterDownloads());

    // The folder cannot be made: the download fails and leaves the flag and the list alone.
    fixture.package->assets = {};
    ImageService::shared()->setShouldNotifyAfterDownloads(false);
    const auto failure = waitFor(downloadAssets(fixture.package, {"blocked"}, false, false));
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->description().find("Can't create directory for archived destination: "), std::string::npos);
    EXPECT_FALSE(ImageService::shared()->shouldNotifyAfterDownloads());
    EXPECT_TRUE(fixture.package->assets.empty());
}

TEST(AssetDownload, MissingAssetsComeFromTheBackEndWithNotificationsHeld)
{
    AssetServer server({{"asset:/a.png", {200, pictureBytes(), "", true}}});
    FolderPackage fixture;
    fixture.package->setCurrentLocale("en_US");
    fixture.package->contentDataForAllLocales()["en_US"]
        = contentOf({downloadEntry("public.image", "a", "a.png", true), downloadEntry("public.image", "b", "b.png")});
    const SharedServiceScope scope(
        NetworkRequestManager::make(std::make_shared<AssetServerAdapter>(server.baseURL()), 10.0), nullptr);

    const auto first = downloadAssets(fixture.package, {"a", "b"}, true, false);
    const auto second = downloadAssets(fixture.package, {"a"}, true, false);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return ImageService::shared()->isDownloading("a.png"); }));
    EXPECT_FALSE(ImageService::shared()->shouldNotifyAfterDownloads());
    server.release();
    EXPECT_FALSE(waitFor(second));
    EXPECT_FALSE(waitFor(first));
    // Overlapping downloads leave notifications on once the last has ended.
    EXPECT_TRUE(ImageService::shared()->shouldNotifyAfterDownloads());
    EXPECT_EQ(readAll(fixture.assets() / "a.png"), pictureBytes());
    EXPECT_FALSE(fs::exists(fixture.assets() / "b.png"));
    ASSERT_EQ(fixture.package->assets.size(), 1u);
}

// The files a download places while notifications are held are announced once the last hold has
// ended, once, with the package's list already holding them, so that views draw what arrived.
TEST(AssetDownload, FilesPlacedWhileHeldAreAnnouncedOnceWhenTheLastHoldEnds)
{
    AssetServer server({{"asset:/a.png", {200, pictureBytes()}}, {"asset:/b.png", {200, pictureBytes()}},
        {"asset:/c.png", {200, pictureBytes()}}});
    FolderPackage fixture;
    fixture.package->setCurrentLocale("en_US");
    fixture.package->contentDataForAllLocales()["en_US"] = contentOf({downloadEntry("public.image", "a", "a.png"),
        downloadEntry("public.image", "b", "b.png"), downloadEntry("public.image", "c", "c.png")});
    const SharedServiceScope scope(
        NetworkRequestManager::make(std::make_shared<AssetServerAdapter>(server.baseURL()), 10.0), nullptr);
    // What earlier downloads of the process left to post is posted first; then the package's list
    // as each post finds it.
    testsupport::drainMainLoop();
    std::vector<std::size_t> listed;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(ImageService::imageDataChangedNotification), {}, std::nullopt,
        [&](const auto&) { listed.push_back(fixture.package->assets.size()); });
    const auto settled = [&](std::size_t posts) {
        const bool reached = testsupport::runMainLoopUntil([&] { return listed.size() >= posts; });
        testsupport::drainMainLoop();
        return reached;
    };

    EXPECT_FALSE(waitFor(downloadAssets(fixture.package, {"a", "b"}, false, false)));
    EXPECT_TRUE(settled(1));
    EXPECT_EQ(listed, std::vector<std::size_t>{2});

    // Another hold kept (an overlapping download): nothing until it ends as well.
    ImageService::shared()->beginNotificationHold();
    EXPECT_FALSE(waitFor(downloadAssets(fixture.package, {"c"}, false, false)));
    testsupport::drainMainLoop();
    EXPECT_EQ(listed.size(), 1u);
    ImageService::shared()->endNotificationHold();
    EXPECT_TRUE(settled(2));
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(listed, (std::vector<std::size_t>{2, 3}));
}

TEST(AssetDownload, TheListIsCurrentWhenNoFetchLands)
{
    // One asset comes from the archive before the fetch; the other fails at the server, so the
    // fetch places nothing: the list still holds the copy when the download ends.
    AssetServer server({{"asset:/gone.png", {500, "error page"}}});
    FolderPackage fixture;
    const auto archive = fixture.folder.path() / "archive";
    fs::create_directories(archive);
    std::ofstream(archive / "copied.png") << "archived";
    fixture.package->setCurrentLocale("en_US");
    fixture.package->contentDataForAllLocales()["en_US"] = contentOf(
        {downloadEntry("public.image", "copied", "copied.png"), downloadEntry("public.image", "gone", "gone.png")});
    const SharedServiceScope scope(
        NetworkRequestManager::make(std::make_shared<AssetServerAdapter>(server.baseURL()), 10.0),
        std::make_shared<FolderArchive>(archive));

    EXPECT_FALSE(waitFor(downloadAssets(fixture.package, {"copied", "gone"}, false, false)));
    EXPECT_FALSE(fs::exists(fixture.assets() / "gone.png"));
    ASSERT_EQ(fixture.package->assets.size(), 1u);
    EXPECT_EQ(fixture.package->assets.front().name, "copied");
}

TEST(AssetEntriesFetch, EveryEntryCountsAndTheCompletionRunsOnceOnMain)
{
    AssetServer server({{"asset:/a.png", {200, pictureBytes()}}});
    FolderPackage fixture;
    fixture.package->setCurrentLocale("en_US");
    fixture.package->contentDataForAllLocales()["en_US"] = contentOf({downloadEntry("public.image", "a", "a.png")});
    auto service = std::make_shared<ImageService>(
        NetworkRequestManager::make(std::make_shared<AssetServerAdapter>(server.baseURL()), 10.0));
    auto& progress = ActivityWindowProgress::shared();

    // No entries: once, on the main queue, no progress.
    progress.update(ActivityStatus::fetchingAssets, "Assets", "", true, -1);
    std::atomic<int> calls{0};
    bool onMain = false;
    service->fetchAssets({}, fixture.package, false, [&] {
        ++calls;
        onMain = platform::DispatchQueue::isMainThread();
    });
    EXPECT_EQ(calls.load(), 0);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return calls.load() > 0; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(progress.completedPercentage, 0);

    // A link to a missing entry fetches nothing but counts: the one fetch moves 50 / 2.
    calls = 0;
    service->fetchAssets({downloadEntry("public.link", "l", "missing"), downloadEntry("public.image", "a", "a.png")},
        fixture.package, false, [&] { ++calls; });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return calls.load() > 0; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_DOUBLE_EQ(progress.completedPercentage, 25);
    EXPECT_EQ(server.requests(), 1);
    EXPECT_TRUE(fs::exists(fixture.assets() / "a.png"));
}

// The batch's files are all in the package's list, and posted for, when its completion runs.
TEST(AssetEntriesFetch, TheCompletionSeesEveryFileListedAndPostedFor)
{
    std::map<std::string, AssetServer::Answer> answers{{"asset:/p.png", {200, pictureBytes()}}};
    for (int index = 0; index < 5; ++index)
        answers["/w/" + std::to_string(index) + ".png"] = {200, pictureBytes()};
    AssetServer server(answers);
    FolderPackage fixture;
    auto service = std::make_shared<ImageService>(
        NetworkRequestManager::make(std::make_shared<AssetServerAdapter>(server.baseURL()), 10.0));
    std::vector<ContentDataEntry> entries{downloadEntry("public.image", "p", "p.png")};
    for (int index = 0; index < 5; ++index)
        entries.push_back(downloadEntry(
            "public.image-url", "web" + std::to_string(index), server.url("/w/" + std::to_string(index) + ".png")));
    std::atomic<int> posts{0};
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(ImageService::imageDataChangedNotification), {}, std::nullopt, [&](const auto&) { ++posts; });
    std::atomic<bool> done{false};
    std::size_t listed = 0;
    int postedBefore = -1;
    service->fetchAssets(entries, fixture.package, true, [&] {
        listed = fixture.package->assets.size();
        postedBefore = posts.load();
        done = true;
    });
    const bool finished = testsupport::runMainLoopUntil([&] { return done.load(); });
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_TRUE(finished);
    EXPECT_EQ(server.requests(), 6);
    EXPECT_EQ(listed, 6U);
    EXPECT_EQ(postedBefore, 6);
    EXPECT_TRUE(fs::exists(fixture.assets() / "p.png"));
    for (int index = 0; index < 5; ++index)
        EXPECT_TRUE(
            fs::exists(fixture.assets() / "http" / "127.0.0.1" / "w" / (std::to_string(index) + ".png") / "image.jpeg"))
            << index;
}

// A batch checks the folders on the way to its cache folders once, and still writes nothing through
// a link that leads out of the assets folder, whichever of its fetches meets it first.
TEST(ImageServiceAssetBatch, WritesNothingThroughLinksLeadingOut)
{
    std::map<std::string, AssetServer::Answer> answers;
    for (int index = 0; index < 4; ++index) {
        answers["/in/" + std::to_string(index) + ".png"] = {200, pictureBytes()};
        answers["/out/" + std::to_string(index) + ".png"] = {200, pictureBytes()};
    }
    AssetServer server(answers);
    FolderPackage fixture;
    const auto host = fixture.assets() / "http" / "127.0.0.1";
    const auto elsewhere = fixture.folder.path() / "elsewhere";
    fs::create_directories(host);
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, host / "out");
    auto service = std::make_shared<ImageService>();
    std::vector<ContentDataEntry> entries;
    for (int index = 0; index < 4; ++index)
        for (const std::string folder : {"in", "out"})
            entries.push_back(downloadEntry("public.image-url", folder + std::to_string(index),
                server.url("/" + folder + "/" + std::to_string(index) + ".png")));
    std::atomic<bool> done{false};
    service->fetchAssets(entries, fixture.package, true, [&] { done = true; });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return done.load(); }));
    EXPECT_EQ(server.requests(), 8);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(fixture.package->assets.size(), 4U);
    for (int index = 0; index < 4; ++index)
        EXPECT_TRUE(fs::exists(host / "in" / (std::to_string(index) + ".png") / "image.jpeg")) << index;
}

TEST(AssetEntriesFetch, ABatchKeepsWholePicturesOnly)
{
    // A batch keeps a whole PNG without decoding it and decodes anything else: a PNG cut off before
    // its pixels and a page are refused, nothing of them written.
    const auto picture = pictureBytes();
    AssetServer server({{"/whole.png", {200, picture}}, {"/cut.png", {200, picture.substr(0, 33)}},
        {"/page.png", {200, "<html>a page</html>"}}});
    FolderPackage fixture;
    auto service = std::make_shared<ImageService>();
    std::vector<ContentDataEntry> entries;
    for (const std::string name : {"whole", "cut", "page"})
        entries.push_back(downloadEntry("public.image-url", name, server.url("/" + name + ".png")));
    std::atomic<bool> done{false};
    service->fetchAssets(entries, fixture.package, true, [&] { done = true; });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return done.load(); }));
    const auto host = fixture.assets() / "http" / "127.0.0.1";
    EXPECT_EQ(readAll(host / "whole.png" / "image.jpeg"), picture);
    EXPECT_FALSE(fs::exists(host / "cut.png"));
    EXPECT_FALSE(fs::exists(host / "page.png"));
    ASSERT_EQ(fixture.package->assets.size(), 1U);
}

TEST(AssetDynamicRemoval, CollectionsGoWholeAndNestedDynamicEntriesGo)
{
    auto collection = downloadEntry("public.collection", "live", std::nullopt, true);
    collection.collection = {downloadEntry("public.image", "live.1", "1.png", true)};
    auto kept = downloadEntry("public.collection", "kept", std::nullopt);
    kept.collection
        = {downloadEntry("public.image", "kept.1", "k1.png", true), downloadEntry("public.image", "kept.2", "k2.png")};
    auto spaced = downloadEntry("public.collection ", "spaced", std::nullopt);
    spaced.collection = {downloadEntry("public.image", "spaced.1", "s1.png", true)};
    ContentData content;
    ContentDataDictionary dictionary;
    dictionary.identifier = "d";
    dictionary.entries = {collection, kept, spaced, downloadEntry("public.image", "plain", "p.png")};
    content.loadData({dictionary});
    content.removeDynamicEntries();

    EXPECT_FALSE(content.entriesByID.contains("live"));
    ASSERT_TRUE(content.entriesByID.contains("kept"));
    const auto& keptItems = *content.entriesByID.at("kept").collection;
    ASSERT_EQ(keptItems.size(), 1u);
    EXPECT_EQ(keptItems.front().identifier, "kept.2");
    // "public.collection " is no collection type: its members stay.
    ASSERT_TRUE(content.entriesByID.contains("spaced"));
    EXPECT_EQ(content.entriesByID.at("spaced").collection->size(), 1u);
    EXPECT_TRUE(content.entriesByID.contains("plain"));
}
