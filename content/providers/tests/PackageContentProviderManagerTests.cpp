#include <gtest/gtest.h>

#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "content/providers/PackageContentProviderManager.h"
#include "testsupport/MainLoop.h"

using namespace vitrane::core;

namespace {

class ProviderManagerTest : public ::testing::Test {
protected:
    // Everything queued on the manager, then what it queued on the main queue.
    static void settle()
    {
        manager().queue().sync([] {});
        testsupport::drainMainLoop();
    }
    static PackageContentProviderManager& manager() { return PackageContentProviderManager::shared(); }
    static const std::shared_ptr<Package>& empty() { return manager().cleanupPackage(); }

    void TearDown() override { settle(); }
};

} // namespace

TEST_F(ProviderManagerTest, OneCleanupCutsEveryProviderOfThePackageLoose)
{
    const auto package = Package::make();
    const auto other = Package::make();
    const auto root = PackageContentProvider::make(package);
    const auto scoped = root->contentProviderForBindingIdentifier("list.collectionItem1");
    const auto bystander = PackageContentProvider::make(other);
    settle();

    PackageContentProvider::cleanup(*package);
    settle();
    ASSERT_NE(empty(), nullptr);
    EXPECT_EQ(root->package(), empty());
    EXPECT_EQ(scoped->package(), empty());
    EXPECT_EQ(bystander->package(), other);
    EXPECT_NE(empty(), package);
    EXPECT_TRUE(empty()->pages().empty());

    // The entry is gone: the same clean-up again, and one of an unknown package, change nothing.
    root->setPackage(package);
    PackageContentProvider::cleanup(*package);
    PackageContentProvider::cleanup(*Package::make());
    settle();
    EXPECT_EQ(root->package(), package);
    EXPECT_EQ(bystander->package(), other);
}

// An update of a package keeps its identifier: the copy shown after a swap keeps its providers when
// the copy before it closes, however their registrations and that clean-up interleave.
TEST_F(ProviderManagerTest, ClosingAPackageLeavesTheProvidersOfItsUpdateWithTheSameIdentifier)
{
    const auto before = Package::make();
    const auto update = Package::make();
    update->manifest.identifier = before->manifest.identifier;
    const auto shownBefore = PackageContentProvider::make(before);
    const auto shown = PackageContentProvider::make(update);
    settle();

    PackageContentProvider::cleanup(*before);
    settle();
    EXPECT_EQ(shownBefore->package(), empty());
    EXPECT_EQ(shown->package(), update);

    PackageContentProvider::cleanup(*update);
    settle();
    EXPECT_EQ(shown->package(), empty());
}

TEST_F(ProviderManagerTest, ARegistrationAfterTheCleanupStartsANewEntry)
{
    const auto package = Package::make();
    PackageContentProvider::cleanup(*package);
    const auto late = PackageContentProvider::make(package);
    settle();
    EXPECT_EQ(late->package(), package);

    PackageContentProvider::cleanup(*package);
    settle();
    EXPECT_EQ(late->package(), empty());
}

TEST_F(ProviderManagerTest, CleanupStoresThePackageOnTheMainQueue)
{
    const auto package = Package::make();
    const auto provider = PackageContentProvider::make(package);
    PackageContentProvider::cleanup(*package);
    manager().queue().sync([] {});
    // Views read providers on the main thread: until it runs the store, they see the old package.
    EXPECT_EQ(provider->package(), package);
    testsupport::drainMainLoop();
    EXPECT_EQ(provider->package(), empty());
}

TEST_F(ProviderManagerTest, RegisteredProvidersAreNotKeptAlive)
{
    const auto package = Package::make();
    const auto kept = PackageContentProvider::make(package);
    std::vector<std::weak_ptr<PackageContentProvider>> released;
    for (int i = 0; i < 20; ++i)
        released.push_back(kept->contentProviderForBindingIdentifier("item" + std::to_string(i)));
    settle();
    for (const auto& provider : released)
        EXPECT_TRUE(provider.expired());

    // Live ones are still cut loose as before.
    PackageContentProvider::cleanup(*package);
    settle();
    EXPECT_EQ(kept->package(), empty());
}

TEST_F(ProviderManagerTest, ClosingAPackageCutsItsProvidersLoose)
{
    const auto package = Package::make();
    const auto provider = PackageContentProvider::make(package);
    settle();
    package->close();
    settle();
    EXPECT_EQ(provider->package(), empty());
}

TEST_F(ProviderManagerTest, ACleanupReachesEveryProviderRegisteredBeforeIt)
{
    // More providers than the manager takes in at once, made without a pause, as a page's build
    // makes them; the last run is still waiting when the cleanup is asked for.
    const auto package = Package::make();
    const auto other = Package::make();
    std::vector<std::shared_ptr<PackageContentProvider>> providers;
    std::vector<std::shared_ptr<PackageContentProvider>> bystanders;
    for (int i = 0; i < 700; ++i) {
        providers.push_back(PackageContentProvider::make(package));
        if (i % 7 == 0)
            bystanders.push_back(PackageContentProvider::make(other));
    }
    PackageContentProvider::cleanup(*package);
    const auto late = PackageContentProvider::make(package);
    settle();
    for (const auto& provider : providers)
        ASSERT_EQ(provider->package(), empty());
    for (const auto& provider : bystanders)
        ASSERT_EQ(provider->package(), other);
    EXPECT_EQ(late->package(), package);

    PackageContentProvider::cleanup(*other);
    PackageContentProvider::cleanup(*package);
    settle();
    for (const auto& provider : bystanders)
        ASSERT_EQ(provider->package(), empty());
    EXPECT_EQ(late->package(), empty());
}
