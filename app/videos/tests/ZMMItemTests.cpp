#include "app/videos/ZMMItem.h"

#include <gtest/gtest.h>

namespace {

using vitrane::app::ZMMItem;

TEST(ZMMItemDecoding, Placeholder)
{
    EXPECT_TRUE(vitrane::app::isPlainFileName("a.mp4"));
}

} // namespace
