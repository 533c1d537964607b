#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ports/DeviceMode.h"

using vitrane::app::DeviceMode;
using State = DeviceMode::State;

namespace {

struct Transition {
    std::string name;
    std::function<void(DeviceMode&)> apply;
    State from;
    State to;
};

// A normal device showing content, the state most transitions start from.
constexpr State showing{.isNormalMode = true, .isFreshLaunch = false};

} // namespace

TEST(DeviceMode, StartsAsAFreshLaunchInTheModeItIsGiven)
{
    EXPECT_EQ(DeviceMode().state(), State{});
    EXPECT_TRUE(DeviceMode().isFreshLaunch());
    EXPECT_FALSE(DeviceMode().isNormalMode());
    EXPECT_TRUE(DeviceMode(true).isBuilderPreviewMode());
}

TEST(DeviceMode, EachTransitionChangesWhatItNames)
{
    const std::vector<Transition> cases{
        {"content shown at launch", &DeviceMode::contentShown, State{}, showing},
        {"reconfigure started", &DeviceMode::reconfigureStarted, showing,
            State{.isReconfigureInProgress = true, .isFreshLaunch = false}},
        {"reconfigure abandoned", &DeviceMode::reconfigureAbandoned,
            State{.isReconfigureInProgress = true, .isFreshLaunch = false}, showing},
        {"reconfigure abandoned at launch", &DeviceMode::reconfigureAbandoned, State{.isReconfigureInProgress = true},
            showing},
        {"administration shown", &DeviceMode::administrationShown, showing, State{.isFreshLaunch = false}},
        {"installation started", &DeviceMode::installationStarted,
            State{.isReconfigureInProgress = true, .isFreshLaunch = false}, State{.isFreshLaunch = false}},
        {"builder preview entered", &DeviceMode::builderPreviewEntered, showing,
            State{.isBuilderPreviewMode = true, .isNormalMode = true, .isFreshLaunch = false}},
        {"builder preview left", &DeviceMode::builderPreviewLeft, State{.isBuilderPreviewMode = true}, State{}},
        {"quick view started", &DeviceMode::quickViewStarted, showing,
            State{.isQuickViewInProgress = true, .isFreshLaunch = false}},
        {"quick view ended", &DeviceMode::quickViewEnded, State{.isQuickViewInProgress = true}, showing},
        {"package prepared", &DeviceMode::packageFlipPrepared, showing,
            State{.isNormalMode = true, .isFreshLaunch = false, .isPackageFlipPrepared = true}},
        {"package swapped", &DeviceMode::packageFlipEnded,
            State{.isNormalMode = true, .isFreshLaunch = false, .isPackageFlipPrepared = true}, showing},
        {"prices updated", &DeviceMode::pricingUpdated, showing,
            State{.isNormalMode = true, .isFreshLaunch = false, .isPricingUpdated = true}},
        {"prices applied", &DeviceMode::pricingApplied,
            State{.isNormalMode = true, .isFreshLaunch = false, .isPricingUpdated = true}, showing},
        {"direct load started", &DeviceMode::directPackageLoadStarted, State{.isBuilderPreviewMode = true},
            State{.isBuilderPreviewMode = true, .isDirectPackageLoad = true}},
        {"direct load ended", &DeviceMode::directPackageLoadEnded,
            State{.isBuilderPreviewMode = true, .isDirectPackageLoad = true}, State{.isBuilderPreviewMode = true}},
    };
    // Reaches each case's starting state by transitions alone.
    const auto reach = [](DeviceMode& mode, const State& state) {
        if (!state.isFreshLaunch)
            mode.contentShown();
        if (state.isBuilderPreviewMode)
            mode.builderPreviewEntered();
        if (state.isReconfigureInProgress)
            mode.reconfigureStarted();
        if (state.isQuickViewInProgress)
            mode.quickViewStarted();
        if (!state.isNormalMode && !state.isFreshLaunch && !state.isReconfigureInProgress)
            mode.administrationShown();
        if (state.isPackageFlipPrepared)
            mode.packageFlipPrepared();
        if (state.isPricingUpdated)
            mode.pricingUpdated();
        if (state.isDirectPackageLoad)
            mode.directPackageLoadStarted();
    };
    for (const auto& c : cases) {
        DeviceMode mode;
        reach(mode, c.from);
        ASSERT_EQ(mode.state(), c.from) << c.name;
        c.apply(mode);
        EXPECT_EQ(mode.state(), c.to) << c.name;
    }
}

TEST(DeviceMode, ObserversHearTheCurrentStateThenEachChangeOnce)
{
    DeviceMode mode;
    std::vector<State> heard;
    auto subscription = mode.publisher().sink([&](const State& state) { heard.push_back(state); });
    mode.contentShown();
    mode.contentShown(); // no change: nothing to hear
    mode.pricingUpdated();
    int announcements = 0;
    auto willChange = mode.objectWillChange().sink([&](const auto&) { ++announcements; });
    mode.pricingApplied();
    EXPECT_EQ(heard,
        (std::vector<State>{
            State{}, showing, State{.isNormalMode = true, .isFreshLaunch = false, .isPricingUpdated = true}, showing}));
    EXPECT_EQ(announcements, 1);
}
