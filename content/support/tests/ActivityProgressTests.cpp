#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>

#include "content/support/ActivityProgress.h"
#include "foundation/network/Session.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/notifications/NotificationCenter.h"
#include "testsupport/MainLoop.h"

using namespace vitrane::core;

namespace {

template <typename T> T awaitProgress(const foundation::Future<T>& future)
{
    auto value = future.wait(platform::DispatchTime::inSeconds(10));
    if (!value)
        throw std::runtime_error("a progress operation did not finish");
    return std::move(*value);
}

class CheckpointSink final : public TraceSink {
public:
    void emit(const Signpost& signpost) override
    {
        std::lock_guard lock(mutex_);
        ++counts_[signpost.kind];
    }
    int count(Kind kind) const
    {
        std::lock_guard lock(mutex_);
        const auto found = counts_.find(kind);
        return found == counts_.end() ? 0 : found->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<Kind, int> counts_;
};

// Counts the progress announcements of each node, and whether each came on the main thread.
class ActivityProgressTest : public testing::Test {
protected:
    void SetUp() override
    {
        previousMonitor_ = PerformanceMonitor::shared();
        PerformanceMonitor::setShared(std::make_shared<PerformanceMonitor>(sink_));
        observation_ = platform::NotificationCenter::defaultCenter().observe(
            std::string(ActivityProgress::progressUpdated), {}, std::nullopt, [this](const auto& notification) {
                offMainThread_ = offMainThread_ || !platform::DispatchQueue::isMainThread();
                if (const auto* node = notification.object.template get<ActivityProgress>())
                    ++announcements_[node->id()];
            });
    }
    void TearDown() override
    {
        testsupport::drainMainLoop();
        PerformanceMonitor::setShared(previousMonitor_);
        EXPECT_FALSE(offMainThread_);
    }

    // Waits for the node's expected count, then makes sure no more are on their way.
    int announcementsOf(const ActivityProgress::Node& node, int expected)
    {
        testsupport::runMainLoopUntil([&] { return announcements_[node->id()] >= expected; });
        testsupport::drainMainLoop();
        return announcements_[node->id()];
    }

    std::shared_ptr<CheckpointSink> sink_ = std::make_shared<CheckpointSink>();
    std::shared_ptr<PerformanceMonitor> previousMonitor_;
    platform::AnyCancellable observation_;
    std::map<foundation::UUID, int> announcements_;
    bool offMainThread_ = false;
};

TEST_F(ActivityProgressTest, NewNodesTakeTheirIndeterminacyFromTheirTotalOnly)
{
    const auto root = ActivityProgress::make();
    const auto rootState = awaitProgress(root->state());
    EXPECT_EQ(rootState.totalUnitCount, 0);
    EXPECT_FALSE(rootState.isIndeterminate);
    EXPECT_FALSE(rootState.performanceCheckpoint);

    const auto open = awaitProgress(root->addChild("Getting content"));
    const auto counted = awaitProgress(root->addChild("Encoding Content", std::int64_t{5}));
    const auto openState = awaitProgress(open->state());
    EXPECT_EQ(openState.totalUnitCount, 0);
    EXPECT_TRUE(openState.isIndeterminate);
    ASSERT_TRUE(openState.performanceCheckpoint);
    EXPECT_EQ(openState.performanceCheckpoint->name, "Getting content");
    const auto countedState = awaitProgress(counted->state());
    EXPECT_EQ(countedState.totalUnitCount, 5);
    EXPECT_EQ(countedState.completedUnitCount, 0);
    EXPECT_FALSE(countedState.isIndeterminate);
    EXPECT_EQ(sink_->count(TraceSink::Kind::intervalBegin), 2);
    EXPECT_EQ(awaitProgress(root->children()).size(), 2u);
}

TEST_F(ActivityProgressTest, CountsFollowTheirFormulas)
{
    const auto root = ActivityProgress::make();
    const auto five = awaitProgress(root->addChild("five", 5.0));
    (void)awaitProgress(five->advance(3));
    (void)awaitProgress(five->advance(3));
    EXPECT_EQ(awaitProgress(five->completedUnitCount()), 5);

    const auto empty = awaitProgress(root->addChild("empty"));
    (void)awaitProgress(empty->advance());
    EXPECT_EQ(awaitProgress(empty->completedUnitCount()), 0);

    const auto ten = awaitProgress(root->addChild("ten", 10.0));
    (void)awaitProgress(ten->setCompletedFraction(1.5, false));
    EXPECT_EQ(awaitProgress(ten->completedUnitCount()), 15);

    // A lowered total leaves the count and the indeterminacy as they were.
    (void)awaitProgress(ten->setTotalUnitCount(0, false));
    const auto state = awaitProgress(ten->state());
    EXPECT_EQ(state.completedUnitCount, 15);
    EXPECT_FALSE(state.isIndeterminate);
}

TEST_F(ActivityProgressTest, EachChangeAnnouncesItsOwnNodeOnTheMainThread)
{
    const auto root = ActivityProgress::make();
    const auto child = awaitProgress(root->addChild("child", 4.0));
    EXPECT_EQ(announcementsOf(root, 1), 1);
    EXPECT_EQ(announcementsOf(child, 0), 0);

    (void)awaitProgress(child->setCompletedUnitCount(2, false));
    (void)awaitProgress(child->setDetailedDescription("quiet", false));
    EXPECT_EQ(announcementsOf(child, 0), 0);
    (void)awaitProgress(child->setDescription("renamed"));
    EXPECT_EQ(announcementsOf(child, 1), 1);

    child->scheduleCompletedUnitCount(3);
    EXPECT_EQ(announcementsOf(child, 3), 3);
    EXPECT_EQ(awaitProgress(child->completedUnitCount()), 3);
    EXPECT_EQ(announcementsOf(root, 1), 1);
}

TEST_F(ActivityProgressTest, RemovingAChildEndsItsCheckpointEachTime)
{
    const auto root = ActivityProgress::make();
    const auto first = awaitProgress(root->addChild("same"));
    const auto second = awaitProgress(root->addChild("same"));
    EXPECT_FALSE(*first == *second);

    (void)awaitProgress(root->removeChild(first));
    (void)awaitProgress(root->removeChild(first));
    EXPECT_EQ(sink_->count(TraceSink::Kind::intervalEnd), 1);
    EXPECT_EQ(sink_->count(TraceSink::Kind::intervalAlreadyEnded), 1);
    const auto children = awaitProgress(root->children());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->id(), second->id());
    EXPECT_EQ(announcementsOf(root, 4), 4); // two additions, two removals
}

TEST_F(ActivityProgressTest, UpdateCopiesATransfersValues)
{
    struct Case {
        ProgressValues values;
        bool indeterminate;
        double total;
        double completed;
    };
    const Case cases[] = {
        {{true, -1, 0, ""}, true, -1, -1},
        {{false, 10, 12, "12 of 10"}, false, 10, 10},
        {ProgressValues::fromTransfer(foundation::network::Progress{-1, 0}), true, -1, -1},
        {ProgressValues::fromTransfer(foundation::network::Progress{200, 50}), false, 200, 50},
    };
    const auto root = ActivityProgress::make();
    for (const auto& testCase : cases) {
        const auto node = awaitProgress(root->addChild("transfer", 3.0));
        (void)awaitProgress(node->update(testCase.values));
        const auto state = awaitProgress(node->state());
        EXPECT_EQ(state.isIndeterminate, testCase.indeterminate);
        EXPECT_EQ(state.totalUnitCount, testCase.total);
        EXPECT_EQ(state.completedUnitCount, testCase.completed);
        EXPECT_EQ(state.detailedDescription, testCase.values.additionalDescription);
        EXPECT_EQ(announcementsOf(node, 1), 1);
    }
}

} // namespace
