#include <gtest/gtest.h>

#include <memory>

#include "platform/system/AlertSound.h"

namespace {

class CountingSound : public platform::AlertSound {
public:
    void play() override { ++plays; }
    int plays = 0;
};

} // namespace

TEST(AlertSound, AScopedSoundHearsThePlaysAndGivesTheEarlierOneBack)
{
    platform::AlertSound& silent = platform::AlertSound::current();
    silent.play();
    auto outer = std::make_shared<CountingSound>();
    {
        platform::ScopedAlertSound scoped(outer);
        platform::AlertSound::current().play();
        auto inner = std::make_shared<CountingSound>();
        {
            platform::ScopedAlertSound nested(inner);
            platform::AlertSound::current().play();
        }
        EXPECT_EQ(inner->plays, 1);
        platform::AlertSound::current().play();
    }
    EXPECT_EQ(outer->plays, 2);
    EXPECT_EQ(&platform::AlertSound::current(), &silent);
    // Installing nothing installs the silent sound.
    platform::AlertSound::setCurrent(nullptr);
    platform::AlertSound::current().play();
}
