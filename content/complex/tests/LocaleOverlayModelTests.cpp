#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "content/complex/LocaleOverlayModel.h"
#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "platform/ui/runtime/Transaction.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

using namespace std::chrono_literals;
using namespace vitrane::core;
using platform::ui::Animation;

namespace {

ContentData overlayContent(std::vector<std::pair<std::string, std::optional<std::string>>> entries)
{
    ContentDataDictionary root;
    root.identifier = "root";
    root.entries.emplace();
    for (auto& [identifier, value] : entries)
        root.entries->emplace_back("public.plain-text", identifier, identifier, std::move(value), "", false);
    ContentData content;
    content.loadData({root});
    return content;
}

Store twoLocaleStore()
{
    Store store = Store::defaultStore();
    store.supportedLocales = {"en_US", "fr_FR"};
    store.defaultLocale = "en_US";
    return store;
}

// A package read from a folder whose content has two locales, each naming its language.
std::shared_ptr<Package> packageInFolder(const std::filesystem::path& folder)
{
    auto writer = Package::make();
    writer->contentDataForAllLocales()["en_US"]
        = std::make_shared<ContentData>(overlayContent({{"language.name", "English"}, {"blank", std::nullopt}}));
    writer->contentDataForAllLocales()["fr_FR"]
        = std::make_shared<ContentData>(overlayContent({{"language.name", "Français"}}));
    EXPECT_FALSE(writer->writeContentData(folder, false));

    auto package = Package::make();
    package->url = folder;
    package->setStore(twoLocaleStore());
    return package;
}

// The refresh notifications posted while it lives.
struct RefreshRecorder {
    std::vector<platform::Notification> posted;
    platform::AnyCancellable observation
        = platform::NotificationCenter::defaultCenter().observe(std::string(LocaleOverlayModel::refreshForLocale), {},
            std::nullopt, [this](const platform::Notification& notification) { posted.push_back(notification); });
};

// Each change of a flag with the animation it was made under.
struct FlagChange {
    bool value;
    std::optional<std::optional<Animation>> animation;
    bool onMainThread;
};
std::vector<FlagChange>& recordChanges(platform::Published<bool>::Publisher publisher,
    std::vector<platform::AnyCancellable>& keep, std::vector<FlagChange>& changes)
{
    bool first = true;
    keep.push_back(publisher.sink([&changes, first](bool value) mutable {
        if (std::exchange(first, false))
            return;
        changes.push_back(
            {value, platform::ui::currentTransactionAnimation(), platform::DispatchQueue::isMainThread()});
    }));
    return changes;
}

class LocaleOverlayModelTest : public ::testing::Test {
protected:
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        testsupport::drainMainLoop();
    }
    void TearDown() override { testsupport::drainMainLoop(); }

    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    testsupport::TempFolder folder{"overlay"};
    std::shared_ptr<Package> package = packageInFolder(folder.path());
    RefreshRecorder refreshes;
};

} // namespace

TEST_F(LocaleOverlayModelTest, ASwitchShowsTheNameAtOnceAndHidesItWithARefreshLater)
{
    const auto model = LocaleOverlayModel::make(package, "language.name");
    std::vector<platform::AnyCancellable> keep;
    std::vector<FlagChange> overlay, name;
    recordChanges(model->showLocaleOverlayPublisher(), keep, overlay);
    recordChanges(model->showLocaleNamePublisher(), keep, name);
    EXPECT_FALSE(model->showLocaleOverlay());
    EXPECT_EQ(model->languageName(), "");

    ASSERT_FALSE(package->switchToLocale("fr_FR"));
    EXPECT_EQ(model->languageName(), "Français");
    EXPECT_TRUE(model->showLocaleOverlay());
    EXPECT_TRUE(model->showLocaleName());
    ASSERT_EQ(overlay.size(), 1u);
    EXPECT_EQ(overlay[0].animation, std::optional(std::optional(Animation::standard())));

    advance(1499ms);
    EXPECT_TRUE(model->showLocaleOverlay());
    EXPECT_TRUE(refreshes.posted.empty());
    advance(1ms);
    EXPECT_FALSE(model->showLocaleOverlay());
    EXPECT_FALSE(model->showLocaleName());
    ASSERT_EQ(refreshes.posted.size(), 1u);
    ASSERT_TRUE(refreshes.posted[0].object.get<std::filesystem::path>());
    EXPECT_EQ(*refreshes.posted[0].object.get<std::filesystem::path>(), folder.path());
    ASSERT_EQ(overlay.size(), 2u);
    EXPECT_EQ(overlay[1].animation, std::optional(std::optional(Animation::easeIn(0.5))));
    ASSERT_EQ(name.size(), 2u);
    EXPECT_EQ(name[1].animation, std::optional(std::optional(Animation::easeIn(0.2))));
}

// The locale is taken as a locale made from the package's identifier reports it: a store that
// names it "fr-FR" finds the name in the content of "fr_FR".
TEST_F(LocaleOverlayModelTest, TheNameComesFromTheContentOfTheLocalesReportedIdentifier)
{
    Store store = twoLocaleStore();
    store.supportedLocales = {"en_US", "fr-FR"};
    package->setStore(store);
    const auto model = LocaleOverlayModel::make(package, "language.name");
    ASSERT_FALSE(package->switchToLocale("fr-FR"));
    EXPECT_EQ(package->currentLocale(), "fr-FR");
    EXPECT_EQ(model->languageName(), "Français");
    EXPECT_TRUE(model->showLocaleName());
}

TEST_F(LocaleOverlayModelTest, WithoutAFolderTheRefreshHasNoObjectAndAMissingNameIsEmpty)
{
    package->contentData("fr_FR");
    package->contentData("en_US");
    package->url.reset();
    const auto model = LocaleOverlayModel::make(package, "blank");
    ASSERT_FALSE(package->switchToLocale("fr_FR"));
    EXPECT_EQ(model->languageName(), "");
    EXPECT_TRUE(model->showLocaleOverlay());
    ASSERT_FALSE(package->switchToLocale("en_US"));
    EXPECT_EQ(model->languageName(), "");
    advance(1500ms);
    ASSERT_EQ(refreshes.posted.size(), 2u);
    EXPECT_FALSE(refreshes.posted[0].object);
}

TEST_F(LocaleOverlayModelTest, AnEarlierHideEndsALaterShowingAndEverySwitchRefreshes)
{
    const auto model = LocaleOverlayModel::make(package, "language.name");
    ASSERT_FALSE(package->switchToLocale("fr_FR"));
    advance(1000ms);
    ASSERT_FALSE(package->switchToLocale("en_US"));
    EXPECT_EQ(model->languageName(), "English");
    EXPECT_TRUE(model->showLocaleOverlay());
    advance(500ms);
    EXPECT_FALSE(model->showLocaleOverlay());
    EXPECT_FALSE(model->showLocaleName());
    EXPECT_EQ(refreshes.posted.size(), 1u);
    advance(999ms);
    EXPECT_EQ(refreshes.posted.size(), 1u);
    advance(1ms);
    EXPECT_EQ(refreshes.posted.size(), 2u);
}

TEST_F(LocaleOverlayModelTest, AReleasedModelPostsNothing)
{
    auto model = LocaleOverlayModel::make(package, "language.name");
    ASSERT_FALSE(package->switchToLocale("fr_FR"));
    std::weak_ptr<LocaleOverlayModel> weak = model;
    model.reset();
    EXPECT_TRUE(weak.expired());
    advance(2000ms);
    EXPECT_TRUE(refreshes.posted.empty());
}

TEST_F(LocaleOverlayModelTest, AnyPackageSwitchShowsTheNameOfItsOwnPackage)
{
    const auto model = LocaleOverlayModel::make(package, "language.name");
    auto other = Package::make();
    other->setStore(twoLocaleStore());
    other->contentDataForAllLocales()["fr_FR"]
        = std::make_shared<ContentData>(overlayContent({{"language.name", "Autre"}}));
    ASSERT_FALSE(other->switchToLocale("fr_FR"));
    EXPECT_EQ(model->languageName(), "English");
    EXPECT_TRUE(model->showLocaleName());
    advance(1500ms);
    EXPECT_EQ(refreshes.posted.size(), 1u);
}

TEST_F(LocaleOverlayModelTest, ASwitchPostedOffTheMainThreadChangesTheFlagsOnTheMainThread)
{
    const auto model = LocaleOverlayModel::make(package, "language.name");
    std::vector<platform::AnyCancellable> keep;
    std::vector<FlagChange> overlay;
    recordChanges(model->showLocaleOverlayPublisher(), keep, overlay);
    std::thread poster([] {
        platform::NotificationCenter::defaultCenter().post(
            std::string(LocaleOverlayModel::localeChanged), platform::AnyObject::value(std::string("en_US")));
    });
    poster.join();
    EXPECT_TRUE(overlay.empty());
    testsupport::drainMainLoop();
    ASSERT_EQ(overlay.size(), 1u);
    EXPECT_TRUE(overlay[0].onMainThread);
    EXPECT_TRUE(model->showLocaleOverlay());
    EXPECT_EQ(model->languageName(), "English");
}
