#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/runtime/Element.h"

using platform::ui::LayoutCache;
using platform::ui::ProposedSize;
using platform::ui::Size;

namespace {

ProposedSize offer(std::optional<double> width, std::optional<double> height)
{
    return {width, height};
}

} // namespace

TEST(LayoutCache, FindsEachProposalItHoldsMissingLengthsIncluded)
{
    LayoutCache cache;
    const ProposedSize offers[] = {offer(std::nullopt, std::nullopt), offer(100, std::nullopt),
        offer(std::nullopt, 100), offer(100, 100), offer(0, 0), offer(100, 50)};
    for (std::size_t i = 0; i < std::size(offers); ++i) {
        EXPECT_EQ(cache.find(offers[i]), nullptr) << i;
        cache.add(offers[i], {static_cast<double>(i), 1}, 32);
    }
    EXPECT_EQ(cache.size(), std::size(offers));
    for (std::size_t i = 0; i < std::size(offers); ++i) {
        const Size* size = cache.find(offers[i]);
        ASSERT_NE(size, nullptr) << i;
        EXPECT_EQ(size->width, static_cast<double>(i)) << i;
    }
    // A missing length is not a length of any value.
    EXPECT_EQ(cache.find(offer(50, std::nullopt)), nullptr);
    EXPECT_EQ(cache.find(offer(std::nullopt, 50)), nullptr);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.find(offers[0]), nullptr);
}

TEST(LayoutCache, TheOldestGoesOnceFullInTheOrderAdded)
{
    LayoutCache cache;
    for (int i = 0; i < 6; ++i) {
        cache.add(offer(i, i), {static_cast<double>(i), 0}, 4);
    }
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_EQ(cache.find(offer(0, 0)), nullptr);
    EXPECT_EQ(cache.find(offer(1, 1)), nullptr);
    for (int i = 2; i < 6; ++i) {
        ASSERT_NE(cache.find(offer(i, i)), nullptr) << i;
        EXPECT_EQ(cache.find(offer(i, i))->width, i);
    }
    // At a capacity of one, each entry replaces the last.
    LayoutCache single;
    single.add(offer(1, 1), {1, 1}, 1);
    single.add(offer(2, 2), {2, 2}, 1);
    EXPECT_EQ(single.size(), 1u);
    EXPECT_EQ(single.find(offer(1, 1)), nullptr);
    EXPECT_NE(single.find(offer(2, 2)), nullptr);
}
