#include <gtest/gtest.h>

#include "content/pages/Page.h"
#include "content/pages/PageManager.h"
#include "content/pages/tests/PageTestSupport.h"
#include "platform/dispatch/DispatchTime.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntilGone.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;
using namespace pagetests;
namespace fs = std::filesystem;

namespace {

using testsupport::waitUntilGone;

template <typename T> T awaitPages(const foundation::Future<T>& future)
{
    auto value = future.wait(platform::DispatchTime::inSeconds(10));
    if (!value)
        throw std::runtime_error("a page manager operation did not finish");
    return std::move(*value);
}

class PageManagerTest : public testing::Test {
protected:
    fs::path writePage(const std::string& folderName, const foundation::UUID& id, const std::string& name = "x")
    {
        const auto path = folder_.path() / folderName;
        writeText(path / "manifest.json", R"({"pageVersion":7,"identifier":")" + id.uuidString() + R"("})");
        writeText(path / "viewData.json", viewTree(name));
        return path;
    }
    std::shared_ptr<Page> load(const fs::path& path, std::optional<foundation::UUID> identifier = std::nullopt)
    {
        auto loaded = awaitPages(manager_->page(folder_.path(), path, identifier));
        if (loaded.isFailure())
            throw std::runtime_error(loaded.error().description());
        return loaded.value();
    }

    testsupport::TempFolder folder_;
    std::shared_ptr<PageManager> manager_ = PageManager::make();
};

TEST_F(PageManagerTest, OneLiveObjectPerIdentifier)
{
    const auto id = foundation::UUID::random();
    const auto path = writePage("A.qvpg", id, "first");
    auto first = load(path);
    EXPECT_EQ(load(path), first);
    EXPECT_EQ(load(writePage("Copy.qvpg", id, "second")), first);
    EXPECT_EQ(std::string(first->decodedViewData()->name()), "first");
    EXPECT_EQ(awaitPages(manager_->cachedPage(id)), first);

    const std::weak_ptr weakFirst = first;
    first.reset();
    waitUntilGone(weakFirst);
    EXPECT_EQ(awaitPages(manager_->cachedPage(id)), nullptr);
    auto fresh = load(path);
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(awaitPages(manager_->cachedPage(id)), fresh);

    // The identifier given is the key.
    const auto other = foundation::UUID::random();
    const auto renamed = load(path, other);
    EXPECT_NE(renamed, fresh);
    EXPECT_EQ(renamed->identifier(), other);

    // Loading without the cache gives a new object every time and caches nothing.
    const auto uncached = awaitPages(manager_->loadPage(path));
    ASSERT_TRUE(uncached.isSuccess());
    EXPECT_NE(uncached.value(), fresh);
    EXPECT_EQ(awaitPages(manager_->cachedPage(id)), fresh);
}

TEST_F(PageManagerTest, AFailedLoadLeavesTheCache)
{
    const auto id = foundation::UUID::random();
    const auto held = load(writePage("A.qvpg", id));
    const auto before = awaitPages(manager_->entryCount());
    const auto broken = folder_.path() / "Broken.qvpg";
    writeText(broken / "manifest.json", R"({"pageVersion":7})");
    EXPECT_TRUE(awaitPages(manager_->page(folder_.path(), broken)).isFailure());
    EXPECT_TRUE(awaitPages(manager_->loadPage(folder_.path() / "Missing.qvpg")).isFailure());
    EXPECT_EQ(awaitPages(manager_->entryCount()), before);
    EXPECT_EQ(awaitPages(manager_->cachedPage(id)), held);
}

TEST_F(PageManagerTest, NewPageReplacesALiveEntry)
{
    const auto id = foundation::UUID::random();
    const auto loaded = load(writePage("A.qvpg", id, "loaded"));
    const auto blank = awaitPages(manager_->newPage(id));
    EXPECT_NE(blank, loaded);
    EXPECT_EQ(awaitPages(manager_->cachedPage(id)), blank);
    EXPECT_EQ(std::string(loaded->decodedViewData()->name()), "loaded");
}

TEST_F(PageManagerTest, DeadEntriesArePrunedWhenTheCountReachesAMultipleOfTen)
{
    std::vector<std::shared_ptr<Page>> held;
    for (int i = 0; i < 8; ++i)
        held.push_back(awaitPages(manager_->newPage(foundation::UUID::random())));
    const std::weak_ptr released = awaitPages(manager_->newPage(foundation::UUID::random())); // let go at once
    waitUntilGone(released);
    EXPECT_EQ(awaitPages(manager_->entryCount()), 9u);
    held.push_back(awaitPages(manager_->newPage(foundation::UUID::random())));
    EXPECT_EQ(awaitPages(manager_->entryCount()), 9u);

    // A replacement while the count stands at 10 prunes again.
    const auto replaced = held.front()->identifier();
    held.push_back(awaitPages(manager_->newPage(foundation::UUID::random())));
    EXPECT_EQ(awaitPages(manager_->entryCount()), 10u);
    const std::weak_ptr last = held.back();
    held.pop_back(); // one dead entry among ten
    waitUntilGone(last);
    const auto replacement = Page::make(replaced);
    (void)awaitPages(manager_->cache(replacement));
    EXPECT_EQ(awaitPages(manager_->entryCount()), 9u);
    EXPECT_EQ(awaitPages(manager_->cachedPage(replaced)), replacement);
}

} // namespace
