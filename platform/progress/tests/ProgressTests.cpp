#include "platform/progress/Progress.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/reactive/Cancellable.h"

namespace {

using platform::Progress;

TEST(ProgressTests, AChildFillsItsPendingUnitsByItsFractionThenCompletesThem)
{
    auto root = Progress::make(10);
    auto child = Progress::make(4, root, 5);
    EXPECT_EQ(root->children().size(), 1u);
    child->setCompletedUnitCount(2);
    EXPECT_DOUBLE_EQ(root->fractionCompleted(), 0.25);
    EXPECT_EQ(root->completedUnitCount(), 0);

    child->setCompletedUnitCount(4);
    EXPECT_EQ(root->completedUnitCount(), 5) << "the pending units become completed ones";
    EXPECT_TRUE(root->children().empty());
    EXPECT_DOUBLE_EQ(root->fractionCompleted(), 0.5);
    EXPECT_FALSE(root->isFinished());

    // A grandchild counts through its parent.
    auto second = Progress::make(2, root, 5);
    auto grandchild = Progress::make(10, second, 1);
    grandchild->setCompletedUnitCount(5);
    EXPECT_DOUBLE_EQ(second->fractionCompleted(), 0.25);
    EXPECT_DOUBLE_EQ(root->fractionCompleted(), 0.625);
    grandchild->setCompletedUnitCount(10);
    second->setCompletedUnitCount(2);
    EXPECT_TRUE(root->isFinished());
    EXPECT_DOUBLE_EQ(root->fractionCompleted(), 1.0);
}

TEST(ProgressTests, UnitRulesAtTheEdges)
{
    auto indeterminate = Progress::make();
    EXPECT_TRUE(indeterminate->isIndeterminate());
    EXPECT_EQ(indeterminate->fractionCompleted(), 0.0);
    indeterminate->setTotalUnitCount(4);
    indeterminate->setCompletedUnitCount(1);
    EXPECT_DOUBLE_EQ(indeterminate->fractionCompleted(), 0.25);

    // A child finished before it is added completes its units at once.
    auto parent = Progress::make(2);
    auto done = Progress::make(1);
    done->setCompletedUnitCount(1);
    parent->addChild(done, 1);
    EXPECT_EQ(parent->completedUnitCount(), 1);
    EXPECT_TRUE(parent->children().empty());

    // A child belongs to one parent; a node never takes in its ancestor.
    auto other = Progress::make(1);
    auto owned = Progress::make(4, parent, 1);
    other->addChild(owned, 1);
    EXPECT_TRUE(other->children().empty());
    owned->addChild(parent, 1);
    EXPECT_TRUE(owned->children().empty());

    // More completed than the total reads as 1.
    auto over = Progress::make(2);
    over->setCompletedUnitCount(5);
    EXPECT_EQ(over->fractionCompleted(), 1.0);
}

TEST(ProgressTests, TheFractionPublisherSendsTheCurrentValueThenChanges)
{
    auto root = Progress::make(2);
    auto child = Progress::make(2, root, 1);
    std::vector<double> fractions;
    auto subscription = root->fractionCompletedPublisher().sink([&](double value) { fractions.push_back(value); });
    child->setCompletedUnitCount(1);
    child->setCompletedUnitCount(1); // no change, nothing sent
    child->setCompletedUnitCount(2);
    root->setCompletedUnitCount(2);
    EXPECT_EQ(fractions, (std::vector{0.0, 0.25, 0.5, 1.0}));
}

TEST(ProgressTests, ChildrenChangedFromSeveralThreadsAddUp)
{
    auto root = Progress::make(8);
    std::vector<std::shared_ptr<Progress>> children;
    for (int i = 0; i < 8; ++i)
        children.push_back(Progress::make(1000, root, 1));
    std::vector<std::thread> threads;
    for (auto& child : children) {
        threads.emplace_back([child] {
            for (int unit = 1; unit <= 1000; ++unit)
                child->setCompletedUnitCount(unit);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(root->completedUnitCount(), 8);
    EXPECT_TRUE(root->isFinished());
}

} // namespace
