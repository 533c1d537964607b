#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/defaults/UserDefaults.h"
#include "testsupport/TempFolder.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/NavigationStackState.h"

using namespace vitrane::ui;

namespace {

DestinationViewDescriptor destination(std::string name)
{
    return {foundation::UUID::random(), std::move(name), {}};
}

std::vector<std::string> pageNames(const PagePresentationState& state)
{
    std::vector<std::string> names;
    for (const auto& page : state.pages())
        names.push_back(page.name);
    return names;
}

} // namespace

TEST(NavigationStackState, PushesAndPopsRecordTheirTopAndReportOneChangeAtATime)
{
    const auto a = destination("A");
    const auto b = destination("B");
    const auto c = destination("C");
    NavigationStackState stack;
    const auto settings = CompositeSettings::make();

    stack.push(a);
    stack.push(a);
    EXPECT_EQ(stack.navigationStackPath().size(), 1u);
    stack.recordPageChange(*settings);
    stack.recordPageChange(*settings);
    EXPECT_EQ(pageNames(settings->pagePresentationState()), std::vector<std::string>{"A"});

    stack.push(b);
    stack.push(c);
    // B, equal by identity whatever its name, takes C with it; C is what was popped.
    stack.pop(DestinationViewDescriptor{b.destinationViewID, "renamed", {}});
    EXPECT_EQ(stack.navigationStackPath(), std::vector<DestinationViewDescriptor>{a});
    EXPECT_EQ(stack.poppedView(), c);

    // An unreported push goes first, the pop on the next call.
    stack.recordPageChange(*settings);
    EXPECT_EQ(pageNames(settings->pagePresentationState()), (std::vector<std::string>{"A", "C"}));
    stack.recordPageChange(*settings);
    EXPECT_EQ(pageNames(settings->pagePresentationState()), std::vector<std::string>{"A"});
    EXPECT_FALSE(stack.pushedView());
    EXPECT_FALSE(stack.poppedView());
}

TEST(NavigationStackState, APopOfSeveralReportedPagesTakesThemAllOffThePageStack)
{
    const auto a = destination("A");
    const auto b = destination("B");
    const auto c = destination("C");
    NavigationStackState stack;
    const auto settings = CompositeSettings::make();
    for (const auto& page : {a, b, c}) {
        stack.push(page);
        stack.recordPageChange(*settings);
    }

    stack.pop(b);
    EXPECT_EQ(stack.poppedView(), c);
    stack.recordPageChange(*settings);
    EXPECT_EQ(pageNames(settings->pagePresentationState()), std::vector<std::string>{"A"});
    EXPECT_EQ(settings->pagePresentationState().previousPageName(), "C");
}

TEST(NavigationStackState, PathWritesCompareCountsOnly)
{
    const auto a = destination("A");
    const auto b = destination("B");
    const auto c = destination("C");
    NavigationStackState stack;
    stack.pop();
    EXPECT_FALSE(stack.poppedView());

    stack.setNavigationStackPath({a});
    stack.setNavigationStackPath({b});
    EXPECT_EQ(stack.pushedView(), a);
    stack.setNavigationStackPath({b, c});
    EXPECT_EQ(stack.pushedView(), c);
    stack.pop();
    EXPECT_EQ(stack.poppedView(), c);
    EXPECT_NE(DestinationViewDescriptor::defaultValue(), a);
    EXPECT_EQ(&DestinationViewDescriptor::defaultValue(), &DestinationViewDescriptor::defaultValue());
}

TEST(NavigationStackState, SwitchIsOnUnlessFalseIsStored)
{
    testsupport::TempFolder folder;
    const auto previousFolder = platform::UserDefaults::storageFolder();
    platform::UserDefaults::setStorageFolder(folder.path());
    const auto defaults = platform::UserDefaults::standard();
    defaults->removeObject("navigationStackEnabledKey");
    EXPECT_TRUE(NavigationStackState::isNavigationStackEnabled());
    defaults->set("navigationStackEnabledKey", false);
    EXPECT_FALSE(NavigationStackState::isNavigationStackEnabled());
    defaults->removeObject("navigationStackEnabledKey");
    defaults->synchronize();
    platform::UserDefaults::setStorageFolder(previousFolder);
}
