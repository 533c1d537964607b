#include <gtest/gtest.h>

#include <boost/json/object.hpp>

#include "content/archive/PackageArchiveReader.h"
#include "content/archive/PackageManager.h"
#include "content/archive/tests/ArchiveTestSupport.h"
#include "content/components/ComponentManager.h"
#include "content/pages/PageManager.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntilGone.h"

using namespace vitrane::core;
using namespace archivetests;
using foundation::UUID;

namespace {

class PackageManagerTest : public testing::Test {
protected:
    // A package folder written by the package writer, with the identifier.
    fs::path writeFolder(const std::string& name, const UUID& identifier)
    {
        auto package = PackageManager::makeUnregisteredPackage(identifier);
        package->settings()->setPackageName(name);
        const auto folder = folder_.path() / name;
        writePackage(*package, folder);
        return folder;
    }
    std::shared_ptr<Package> load(const fs::path& folder)
    {
        auto loaded = awaitOnMainLoop(manager_->loadPackage(folder));
        if (loaded.isFailure())
            throw std::runtime_error(loaded.error().description());
        return loaded.value();
    }
    template <typename T> T await(const foundation::Future<T>& future) { return awaitOnMainLoop(future); }

    testsupport::TempFolder folder_{"package-manager"};
    std::shared_ptr<PackageManager> manager_ = PackageManager::make();
};

TEST_F(PackageManagerTest, OneLiveObjectPerIdentifierWhileHeld)
{
    const auto identifier = UUID::random();
    const auto folder = writeFolder("first", identifier);
    auto first = load(folder);
    EXPECT_EQ(first->identifier(), identifier);
    EXPECT_EQ(load(folder), first);
    // Another folder with the same identifier gives the object read first.
    EXPECT_EQ(load(writeFolder("copy", identifier)), first);
    EXPECT_EQ(await(manager_->cachedPackage(identifier)), first);

    const auto uncached = await(manager_->loadUncachedPackage(folder));
    ASSERT_TRUE(uncached.isSuccess());
    EXPECT_NE(uncached.value(), first);
    EXPECT_EQ(await(manager_->cachedPackage(identifier)), first);

    const std::weak_ptr weakFirst = first;
    first.reset();
    testsupport::waitUntilGone(weakFirst);
    EXPECT_EQ(await(manager_->cachedPackage(identifier)), nullptr);
    const auto fresh = load(folder);
    EXPECT_EQ(await(manager_->cachedPackage(identifier)), fresh);
}

TEST_F(PackageManagerTest, MadePackagesAndUnregisteredOnes)
{
    const auto identifier = UUID::random();
    const auto unregistered = PackageManager::makeUnregisteredPackage(identifier);
    EXPECT_EQ(unregistered->identifier(), identifier);
    EXPECT_EQ(await(manager_->cachedPackage(identifier)), nullptr);
    EXPECT_EQ(await(manager_->entryCount()), 0U);

    const auto made = await(manager_->makePackage(identifier));
    EXPECT_EQ(made->identifier(), identifier);
    EXPECT_EQ(await(manager_->cachedPackage(identifier)), made);
    // The made package replaces what was cached, and later loads give it.
    EXPECT_EQ(load(writeFolder("loaded", identifier)), made);
    const auto replacement = await(manager_->makePackage(identifier));
    EXPECT_EQ(await(manager_->cachedPackage(identifier)), replacement);
    (void)PackageManager::makeUnregisteredPackage(identifier);
    EXPECT_EQ(await(manager_->cachedPackage(identifier)), replacement);
}

TEST_F(PackageManagerTest, DeadEntriesArePrunedAtMultiplesOfTen)
{
    std::vector<std::shared_ptr<Package>> alive;
    for (int i = 0; i < 10; ++i)
        alive.push_back(await(manager_->makePackage(UUID::random())));
    EXPECT_EQ(await(manager_->entryCount()), 10U);

    const auto second = PackageManager::make();
    std::vector<std::shared_ptr<Package>> held;
    for (int i = 0; i < 9; ++i)
        held.push_back(await(second->makePackage(UUID::random())));
    const std::weak_ptr fourth = held[3];
    held.erase(held.begin() + 3);
    testsupport::waitUntilGone(fourth);
    (void)await(second->registerPackage(PackageManager::makeUnregisteredPackage(UUID::random())));
    EXPECT_EQ(await(second->entryCount()), 9U);
}

TEST_F(PackageManagerTest, TheDiagnosticDescriptionNamesLivePackagesOnly)
{
    EXPECT_TRUE(await(manager_->collectDiagnosticDescription()).empty());
    const auto identifier = UUID::random();
    auto package = load(writeFolder("Window display", identifier));
    const auto described = await(manager_->collectDiagnosticDescription());
    ASSERT_EQ(described.size(), 1U);
    EXPECT_EQ(described.at(identifier.uuidString()).as_object(), package->summary());
    EXPECT_EQ(described.at(identifier.uuidString()).at("name").as_string(), "Window display");
    // The synchronous description is the interface's default.
    EXPECT_EQ(manager_->diagnosticDescription().size(), 1U);
    EXPECT_TRUE(manager_->diagnosticDescription().contains("add your"));

    const std::weak_ptr weak = package;
    package.reset();
    testsupport::waitUntilGone(weak);
    EXPECT_TRUE(await(manager_->collectDiagnosticDescription()).empty());
    EXPECT_EQ(await(manager_->entryCount()), 1U) << "describing changes nothing";
}

TEST_F(PackageManagerTest, AFailedLoadLeavesTheCache)
{
    const auto folder = folder_.path() / "broken";
    writeFile(folder / "manifest.json", "{");
    EXPECT_TRUE(awaitOnMainLoop(manager_->loadPackage(folder)).isFailure());
    EXPECT_EQ(await(manager_->entryCount()), 0U);
}

TEST_F(PackageManagerTest, ReadersShareTheirManagersWithTheirCopiesOnly)
{
    const PackageArchiveReader reader;
    const auto copy = reader;
    const PackageArchiveReader other;
    EXPECT_EQ(copy.packageManager, reader.packageManager);
    EXPECT_EQ(copy.pageManager, reader.pageManager);
    EXPECT_EQ(copy.componentManager, reader.componentManager);
    EXPECT_NE(other.packageManager, reader.packageManager);
    EXPECT_NE(other.pageManager, reader.pageManager);
    EXPECT_NE(other.componentManager, reader.componentManager);
    EXPECT_EQ(await(reader.packageManager->entryCount()), 0U);
    EXPECT_EQ(await(reader.pageManager->entryCount()), 0U);
    EXPECT_EQ(await(reader.componentManager->entryCount()), 0U);
}

} // namespace
