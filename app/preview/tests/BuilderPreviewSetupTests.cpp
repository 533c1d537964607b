// The builder-preview set-up task and the package loader: the builder's package shown directly at
// the end of delivery (its landing page, its runtime preview settings, one attract-loop download),
// the task's error paths, the on-device preview's bootstrap, and loads over a shown document or of
// a folder that does not open.
#include <gtest/gtest.h>

#include "app/lifecycle/Lifecycle.h"
#include "app/preview/tests/PreviewTestSupport.h"
#include "app/shell/DocumentView.h"
#include "app/shell/ScovelWindowController.h"
#include "app/support/FileDigest.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/TempFolder.h"

using namespace vitrane::app;
using preview_tests::PreviewFixture;
namespace fs = std::filesystem;

namespace {

class BuilderPreview : public PreviewFixture {
protected:
    // The paths of "Lifecycle.packageChanged" objects posted while the test runs.
    void watchPackageChanges()
    {
        changes_ = platform::NotificationCenter::defaultCenter().observe(
            std::string(LifecycleNotificationName::packageChanged), {}, std::nullopt,
            [this](const platform::Notification& note) {
                const auto* path = note.object.get<fs::path>();
                changed_.push_back(path ? *path : fs::path());
            });
    }
    platform::AnyCancellable changes_;
    std::vector<fs::path> changed_;
};

} // namespace

TEST_F(BuilderPreview, DirectPreviewShowsThePackageWithItsSettingsAndFetchesItsAttractLoopsOnce)
{
    watchPackageChanges();
    fs::create_directories(installedVideos() / "current");
    preview_tests::writeText(installedVideos() / "current" / "old.webm", "old");
    auto lifecycle = launchPreview();
    ASSERT_TRUE(waitForLog("Completed sequence delivery", std::chrono::seconds(60)));
    EXPECT_TRUE(events_->count("starting task: setupBuilderPreviewPackageTask") == 1);
    EXPECT_TRUE(logged("loadPackage: begin open package " + packageID_.uuidString() + " at "
        + packageID_.uuidString() + ".qvpkg"));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !changed_.empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(changed_, std::vector<fs::path>{packageURL_});
    EXPECT_TRUE(logged("loadPackage: no existing documentViewController"));
    EXPECT_EQ(lifecycle->lastPackageLoaded(), packageID_.uuidString());
    EXPECT_EQ(standard_->stringForKey("lastPackageLoaded"), packageID_.uuidString());

    // The landing page is on screen.
    const auto document = root_->currentDocument();
    ASSERT_TRUE(document);
    const auto package = document->package();
    EXPECT_EQ(package->identifierString(), preview_tests::exampleIdentifier);
    ASSERT_EQ(windows_->windowControllers().size(), 1u);
    EXPECT_EQ(windows_->windowControllers().begin()->second->page(),
        package->page(package->settings()->landingPage()));
    ASSERT_TRUE(root_->documentViewController());
    platform::ui::ViewHost host(root_->documentViewController()->documentView(), {1024, 768});
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] {
        host.update();
        return host.description().find("Evening Light") != std::string::npos;
    })) << host.description();

    // The ".rtps" store and device type are in the package and the session.
    EXPECT_EQ(package->store().storeNumber, "C101");
    EXPECT_EQ(package->zmmDeviceType(), "Desk");
    ASSERT_TRUE(lifecycle->session()->selectedStore.get());
    EXPECT_EQ(lifecycle->session()->selectedStore.get()->storeNumber, "C101");
    EXPECT_EQ(lifecycle->session()->selectedCountry.get()->countryCode2L, "CA");
    EXPECT_EQ(standard_->stringForKey("storeNumber"), "C101");

    // One download for the selection; the server's failure removes the installed videos.
    const std::string selection = preview_tests::exampleIdentifier + ":C101:Desk";
    EXPECT_EQ(lifecycle->session()->lastPreviewAttractLoops, selection);
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return events_->countStartingWith("Attract loops for 'Desk' failed to download: ") == 1; },
        std::chrono::seconds(30)));
    ASSERT_EQ(mediaRequests(), 1u);
    const auto sent = server_.requests(preview_tests::mediaListPath).front();
    EXPECT_EQ(sent.parameter("store-number"), "C101");
    EXPECT_EQ(sent.parameter("zmm-device-type"), "Desk");
    EXPECT_FALSE(fs::exists(installedVideos() / "current" / "old.webm"));

    // The same package again: the shown document is closed first, and nothing is downloaded.
    bool started = false;
    lifecycle->builderPackageLoader()->load(packageID_, packageURL_, lifecycle, [&] { started = true; });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return changed_.size() == 2; }, std::chrono::seconds(60)));
    EXPECT_TRUE(started);
    EXPECT_EQ(logCount("loadPackage: previous package is ? at ?"), 1u);
    EXPECT_TRUE(logged("Skipping duplicate preview attract loop update " + selection));
    EXPECT_NE(root_->currentDocument(), nullptr);
    EXPECT_NE(root_->currentDocument(), document);
    startup_tests::StartupFixture::runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(mediaRequests(), 1u);
    EXPECT_TRUE(failures_.empty());
}

TEST_F(BuilderPreview, ASuccessfulAttractLoopDownloadIsInstalled)
{
    const auto clip = temp_.path() / "served" / "loop.webm";
    preview_tests::writeText(clip, "loop");
    server_.serveFile("/cdn/loop.webm", clip);
    server_.script("GET", preview_tests::mediaListPath,
        testsupport::ScriptedAnswer{.body = R"([{"type":"CURRENT","zmmFiles":[{"zmmFileName":"loop.webm",)"
                                        R"("zmmFileTotalSize":4,"cdnUrl":")"
            + server_.baseURL() + R"(/cdn/loop.webm","md5":")" + md5HexDigest(clip).value()
            + R"("}],"playlistMetadataFiles":[]}])"});
    launchPreview();
    ASSERT_TRUE(waitForLog("Attract loops for 'Desk' downloaded", std::chrono::seconds(60)));
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return fs::exists(installedVideos() / "current" / "loop.webm"); }, std::chrono::seconds(10)));
    EXPECT_EQ(preview_tests::readText(installedVideos() / "current" / "loop.webm"), "loop");
}

TEST_F(BuilderPreview, TheTaskWaitsAndReportsWhenThePackageOrTheSettingsFileIsUnusable)
{
    const auto badJSON = temp_.path() / "bad.json";
    preview_tests::writeText(badJSON, "{ not json");
    struct Case {
        const char* name;
        std::optional<std::string> packageURL;
        std::optional<std::string> settingsURL;
        const char* log;
    };
    const auto folder = "file://" + previews().string();
    for (const auto& c : {
             Case{"no package", std::nullopt, std::nullopt, "Unable to Load QVB Preview"},
             Case{"no identifier", folder + "/Example.qvpkg", std::nullopt, "Unable to Load QVB Preview"},
             Case{"settings of bad JSON", folder + "/" + packageID_.uuidString() + ".qvpkg",
                 "file://" + badJSON.string(), "Unable to load OnDevicePreview file"},
             Case{"settings on the web", folder + "/" + packageID_.uuidString() + ".qvpkg",
                 "https://builder.example/settings.json", "Unable to load OnDevicePreview file"},
         }) {
        SCOPED_TRACE(c.name);
        startAfresh();
        failures_.clear();
        if (c.packageURL)
            standard_->set("builderPreviewPackageURL", *c.packageURL);
        else
            standard_->removeObject("builderPreviewPackageURL");
        if (c.settingsURL)
            standard_->set("previewSettingsURL", *c.settingsURL);
        else
            standard_->removeObject("previewSettingsURL");
        auto lifecycle = launchPreview();
        ASSERT_TRUE(waitForLog(c.log, std::chrono::seconds(60)));
        runFor(std::chrono::milliseconds(300));
        EXPECT_TRUE(running(Lifecycle::Sequence::delivery));
        EXPECT_FALSE(logged("Completed sequence delivery"));
        EXPECT_FALSE(logged("loadPackage: begin open package"));
        EXPECT_EQ(failures_.size(), 1u);
        EXPECT_TRUE(lifecycle->mode().isBuilderPreviewMode());
        EXPECT_TRUE(bootstrap_->started.empty());
        if (c.settingsURL) {
            EXPECT_EQ(events_->countStartingWith("The preview settings "), 1u);
        }
    }
}

TEST_F(BuilderPreview, ASettingsAddressThatIsNoURLTakesTheDirectPath)
{
    standard_->set("previewSettingsURL", std::string("not a url"));
    launchPreview();
    ASSERT_TRUE(waitForLog("Completed sequence delivery", std::chrono::seconds(60)));
    EXPECT_TRUE(logged("loadPackage: begin open package " + packageID_.uuidString()));
    EXPECT_TRUE(bootstrap_->started.empty());
}

TEST_F(BuilderPreview, TheOnDevicePreviewLeavesPreviewModeAndStartsTheBootstrap)
{
    const auto settingsFile = temp_.path() / "on-device.json";
    preview_tests::writeText(settingsFile,
        R"({"packageID":")" + packageID_.uuidString()
            + R"(","countryCode2L":"CA","storeNumber":"C101","isLindrel":false,"heroProductMPN":"MX123",)"
              R"("accessories":["A1","A2"]})");
    standard_->set("previewSettingsURL", "file://" + settingsFile.string());
    auto lifecycle = launchPreview();
    ASSERT_TRUE(waitForLog("Completed sequence delivery", std::chrono::seconds(60)));
    EXPECT_FALSE(lifecycle->mode().isBuilderPreviewMode());
    ASSERT_EQ(bootstrap_->started.size(), 1u);
    EXPECT_EQ(bootstrap_->started[0].packageID, packageID_);
    EXPECT_EQ(bootstrap_->started[0].storeNumber, "C101");
    EXPECT_EQ(bootstrap_->started[0].accessories, (std::vector<std::string>{"A1", "A2"}));
    EXPECT_FALSE(logged("loadPackage: begin open package"));
}

TEST_F(BuilderPreview, AFolderThatDoesNotOpenIsRememberedAndAnnouncedWithoutItsSettings)
{
    watchPackageChanges();
    standard_->set("isBuilderPreviewMode", false);
    auto lifecycle = launchPreview();
    const auto missing = foundation::UUID::random();
    const auto folder = previews() / (missing.uuidString() + ".qvpkg");
    preview_tests::writeText(previews() / (missing.uuidString() + ".rtps"),
        preview_tests::readText(fs::path(VITRANE_EXAMPLE_PACKAGE).replace_extension(".rtps")));
    lifecycle->builderPackageLoader()->load(missing, folder, lifecycle, {});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !changed_.empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(changed_, std::vector<fs::path>{folder});
    EXPECT_EQ(lifecycle->lastPackageLoaded(), missing.uuidString());
    EXPECT_EQ(standard_->stringForKey("lastPackageLoaded"), missing.uuidString());
    EXPECT_EQ(root_->currentDocument(), nullptr);
    EXPECT_EQ(
        failures_, std::vector<std::string>{"The builder preview package " + folder.string() + " does not exist."});
    EXPECT_EQ(events_->countStartingWith("Can't get the runtime preview settings"), 0u);
    EXPECT_FALSE(lifecycle->session()->selectedStore.get().has_value());
    EXPECT_EQ(mediaRequests(), 0u);
}

// Why a preview folder gave no document, as the error page says it: the folder itself, then the
// package's manifest and texts file (as the manifest names it), else the open's error.
TEST(PreviewPackageFailure, NamesTheFolderAndWhatIsWrongWithIt)
{
    testsupport::TempFolder temp("preview-failure");
    const auto folder = temp.path() / "package.qvpkg";
    const std::string named = "The builder preview package " + folder.string();
    EXPECT_EQ(previewPackageFailure(folder, std::nullopt), named + " does not exist.");
    preview_tests::writeText(folder, "a file");
    EXPECT_EQ(previewPackageFailure(folder, std::nullopt), named + " is not a folder.");
    fs::remove(folder);
    fs::create_directories(folder);
    EXPECT_EQ(previewPackageFailure(folder, "No such file or directory"),
        named + " cannot be opened: its file manifest.json is missing.");
    preview_tests::writeText(folder / "manifest.json",
        R"({"version":1,"packageVersion":7,"identifier":"5A3C9E10-7B2D-4F1A-9C8E-0D1F2A3B4C5D","packageStrings":"texts.json"})");
    preview_tests::writeText(folder / "strings.json", "{}");
    EXPECT_EQ(
        previewPackageFailure(folder, std::nullopt), named + " cannot be opened: its file texts.json is missing.");
    preview_tests::writeText(folder / "texts.json", "{}");
    EXPECT_EQ(previewPackageFailure(folder, "The data couldn't be read"),
        named + " cannot be opened: The data couldn't be read.");
    EXPECT_EQ(previewPackageFailure(folder, std::nullopt), named + " cannot be opened: it is not a package.");
}
