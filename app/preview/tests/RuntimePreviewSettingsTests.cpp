// The runtime-preview-settings manager over a shown preview package: the first settings are only
// recorded, a change of the media device type alone refreshes the shown package's attract loops
// once, a change of country or hero products does not, the same settings are refused at once; and
// the attract-loop refresh of a package without a media device type.
#include <gtest/gtest.h>

#include "app/lifecycle/Lifecycle.h"
#include "app/lifecycle/RuntimePreviewSettingsManager.h"
#include "app/preview/tests/PreviewTestSupport.h"
#include "content/package/Package.h"

using namespace vitrane::app;
using preview_tests::PreviewFixture;
namespace fs = std::filesystem;
using vitrane::core::RuntimePreviewSettings;

namespace {

class RuntimeSettings : public PreviewFixture {
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        lifecycle_ = launchPreview();
        ASSERT_TRUE(waitForLog("Completed sequence delivery", std::chrono::seconds(60)));
        ASSERT_TRUE(testsupport::runMainLoopUntil(
            [&] { return events_->countStartingWith("Attract loops for 'Desk' failed to download: ") == 1; },
            std::chrono::seconds(60)));
        package_ = root_->currentPackage();
        ASSERT_TRUE(package_);
        manager_ = std::dynamic_pointer_cast<RuntimePreviewSettingsManager>(lifecycle_->runtimePreviewSettingsManager());
        ASSERT_TRUE(manager_) << "the lifecycle makes its own manager";
    }

    // Applies through the asynchronous form and waits for its answer.
    std::optional<RuntimePreviewSettingsManagerError> apply(const RuntimePreviewSettings& settings)
    {
        auto future = manager_->applyRuntimePreviewSettings(settings);
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return future.isCompleted(); }));
        return *future.peek();
    }

    std::size_t refreshes() const
    {
        return logCount("Skipping duplicate preview attract loop update " + selection_);
    }

    std::shared_ptr<vitrane::core::Package> package_;
    std::shared_ptr<RuntimePreviewSettingsManager> manager_;
    const std::string selection_ = preview_tests::exampleIdentifier + ":C101:Desk";
};

} // namespace

TEST_F(RuntimeSettings, OnlyAChangeOfTheDeviceTypeAloneRefreshesTheShownPackagesAttractLoops)
{
    RuntimePreviewSettings first(*package_);
    EXPECT_EQ(apply(first), std::nullopt);
    EXPECT_EQ(manager_->appliedRuntimePreviewSettings(), first);
    EXPECT_EQ(refreshes(), 0u) << "the first settings are only recorded";

    auto otherType = first;
    otherType.zmmDeviceType = "Wall";
    bool completed = false;
    EXPECT_EQ(manager_->applyRuntimePreviewSettings(otherType, [&] { completed = true; }), std::nullopt);
    EXPECT_FALSE(completed) << "applied on a later turn";
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return completed; }));
    EXPECT_EQ(refreshes(), 1u);

    struct Case {
        const char* name;
        std::function<void(RuntimePreviewSettings&)> change;
    };
    const std::vector<Case> cases{
        {"country", [](RuntimePreviewSettings& s) { s.country = vitrane::core::Country::unitedStates(); }},
        {"hero products",
            [](RuntimePreviewSettings& s) {
                vitrane::core::Product hero;
                hero.manufacturerPartNumber = "MX123";
                s.heroProducts.push_back(hero);
            }},
    };
    auto current = otherType;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(current);
        current.zmmDeviceType = current.zmmDeviceType == "Wall" ? "Floor" : "Wall";
        EXPECT_EQ(apply(current), std::nullopt);
        EXPECT_EQ(manager_->appliedRuntimePreviewSettings(), current);
        EXPECT_EQ(refreshes(), 1u);
    }

    // The same settings again: refused at once, nothing started.
    completed = false;
    EXPECT_EQ(manager_->applyRuntimePreviewSettings(current, [&] { completed = true; }),
        RuntimePreviewSettingsManagerError::settingsIdentical);
    EXPECT_EQ(apply(current), RuntimePreviewSettingsManagerError::settingsIdentical);
    runFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(completed);
    EXPECT_EQ(refreshes(), 1u);
    EXPECT_EQ(mediaRequests(), 1u);
}

TEST_F(RuntimeSettings, AnEmptyDeviceTypeDeletesTheMediaVideosAndKeepsTheSelection)
{
    preview_tests::writeText(installedVideos() / "current" / "a.webm", "a");
    preview_tests::writeText(installedVideos() / "fallback" / "b.webm", "b");
    package_->setZmmDeviceType("");
    lifecycle_->updateAttractLoops(*package_);
    EXPECT_TRUE(logged("Package preview settings ZMM Device Type is empty"));
    EXPECT_FALSE(fs::exists(installedVideos() / "current" / "a.webm"));
    EXPECT_TRUE(fs::exists(installedVideos() / "fallback" / "b.webm"));
    EXPECT_EQ(lifecycle_->session()->lastPreviewAttractLoops, selection_);
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(mediaRequests(), 1u);
}

TEST_F(RuntimeSettings, AnUnreadableSettingsFileIsReportedAndTheAttractLoopsStillRefresh)
{
    fs::remove(fs::path(packageURL_).replace_extension(".rtps"));
    lifecycle_->loadRuntimePreviewSettings(*package_);
    EXPECT_EQ(events_->count("Can't get the runtime preview settings for " + preview_tests::exampleIdentifier), 1u);
    EXPECT_EQ(package_->zmmDeviceType(), "Desk") << "the package keeps its selections";
    EXPECT_EQ(refreshes(), 1u);
}

TEST_F(RuntimeSettings, APackageWithoutALocationIsLeftAlone)
{
    const auto unsaved = vitrane::core::Package::make();
    ASSERT_FALSE(unsaved->url);
    lifecycle_->session()->selectedStore = std::nullopt;
    lifecycle_->loadRuntimePreviewSettings(*unsaved);
    EXPECT_EQ(events_->countStartingWith("Can't get the runtime preview settings"), 0u);
    EXPECT_FALSE(lifecycle_->session()->selectedStore.get().has_value());
    EXPECT_EQ(lifecycle_->session()->lastPreviewAttractLoops, selection_);
}
