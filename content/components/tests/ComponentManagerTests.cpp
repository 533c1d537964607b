#include <gtest/gtest.h>

#include "content/components/Component.h"
#include "content/components/ComponentManager.h"
#include "content/components/tests/ComponentTestSupport.h"
#include "platform/dispatch/DispatchTime.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntilGone.h"

using namespace vitrane::core;
using namespace componenttests;
namespace fs = std::filesystem;

namespace {

using testsupport::waitUntilGone;

template <typename T> T awaitManager(const foundation::Future<T>& future)
{
    auto value = future.wait(platform::DispatchTime::inSeconds(10));
    if (!value)
        throw std::runtime_error("a component manager operation did not finish");
    return std::move(*value);
}

class ComponentManagerTest : public testing::Test {
protected:
    fs::path writeComponent(const std::string& folderName, const foundation::UUID& id)
    {
        const auto path = folder_.path() / folderName;
        writeText(path / "manifest.json", R"({"componentVersion":6,"identifier":")" + id.uuidString() + R"("})");
        writeText(path / "properties.json", "{}");
        writeText(path / "viewData.json", viewTree("x"));
        return path;
    }
    std::shared_ptr<Component> load(const fs::path& path, std::optional<foundation::UUID> identifier = std::nullopt)
    {
        auto loaded = awaitManager(manager_->loadComponent(folder_.path(), path, identifier));
        if (loaded.isFailure())
            throw std::runtime_error(loaded.error().description());
        return loaded.value();
    }

    testsupport::TempFolder folder_;
    std::shared_ptr<ComponentManager> manager_ = ComponentManager::make();
};

TEST_F(ComponentManagerTest, OneLiveObjectPerIdentifier)
{
    const auto id = foundation::UUID::random();
    const auto path = writeComponent("A.qvcmp", id);
    auto first = load(path);
    EXPECT_EQ(load(path), first);
    EXPECT_EQ(load(writeComponent("Copy.qvcmp", id)), first);
    EXPECT_EQ(awaitManager(manager_->cachedComponent(id)), first);

    const std::weak_ptr weakFirst = first;
    first.reset();
    waitUntilGone(weakFirst);
    EXPECT_EQ(awaitManager(manager_->cachedComponent(id)), nullptr);
    auto fresh = load(path);
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(awaitManager(manager_->cachedComponent(id)), fresh);

    // The override is the key.
    const auto other = foundation::UUID::random();
    const auto made = awaitManager(manager_->makeComponent(other));
    EXPECT_EQ(load(path, other), made);

    const auto uncached = awaitManager(manager_->loadUncachedComponent(path));
    ASSERT_TRUE(uncached.isSuccess());
    EXPECT_NE(uncached.value(), fresh);
    EXPECT_EQ(awaitManager(manager_->cachedComponent(id)), fresh);
}

TEST_F(ComponentManagerTest, DeadEntriesArePrunedAtMultiplesOfTen)
{
    std::vector<std::shared_ptr<Component>> alive;
    for (int i = 0; i < 10; ++i)
        alive.push_back(awaitManager(manager_->makeComponent(foundation::UUID::random())));
    EXPECT_EQ(awaitManager(manager_->entryCount()), 10u);

    const auto second = ComponentManager::make();
    std::vector<std::shared_ptr<Component>> held;
    for (int i = 0; i < 9; ++i)
        held.push_back(awaitManager(second->makeComponent(foundation::UUID::random())));
    const std::weak_ptr fourth = held[3];
    held.erase(held.begin() + 3);
    waitUntilGone(fourth);
    const auto tenth = Component::make(foundation::UUID::random());
    (void)awaitManager(second->registerComponent(tenth));
    EXPECT_EQ(awaitManager(second->entryCount()), 9u);
}

TEST_F(ComponentManagerTest, AFailedLoadLeavesTheCache)
{
    const auto path = folder_.path() / "Broken.qvcmp";
    writeText(path / "manifest.json", "{");
    const auto loaded = awaitManager(manager_->loadComponent(folder_.path(), path, std::nullopt));
    EXPECT_TRUE(loaded.isFailure());
    EXPECT_EQ(awaitManager(manager_->entryCount()), 0u);
}

} // namespace
