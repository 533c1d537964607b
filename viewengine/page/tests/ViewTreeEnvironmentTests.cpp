#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/page/NavigationStackState.h"

using namespace vitrane::ui;
using platform::ui::BodyContext;

TEST(ViewTreeEnvironment, OutsideAnyContainerTheValuesAreInertDefaults)
{
    bool read = false;
    platform::ui::ViewHost host(testsupport::ui::bodyView([&](BodyContext& context) {
        read = true;
        const auto navigation = context.environment<NavigationStackPresentationKey>();
        EXPECT_FALSE(navigation.hasPushedPages);
        navigation.push(DestinationViewDescriptor::defaultValue());
        navigation.pop(std::nullopt);
        navigation.pop(DestinationViewDescriptor::defaultValue());

        const auto direction = context.environment<ParentVerticalScrollDirectionKey>();
        EXPECT_EQ(direction.get(), ParentVerticalScrollDirection::noParentScrollView);
        direction.set(ParentVerticalScrollDirection::down);
        EXPECT_EQ(direction.get(), ParentVerticalScrollDirection::noParentScrollView);

        const auto presented = context.environment<ViewPresentationBindingKey>();
        EXPECT_FALSE(presented.get());
        presented.set(true);
        EXPECT_FALSE(presented.get());

        EXPECT_EQ(context.environment<CompositeSettingsKey>(), nullptr);
        EXPECT_FALSE(context.environment<platform::ui::AccessibilityEnabledKey>());
        return platform::ui::EmptyView();
    }));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_TRUE(read);
}

TEST(ViewTreeEnvironment, ScrollDirectionsComeOnlyFromTheirExactRawValues)
{
    for (const auto direction : foundation::allCases<ParentVerticalScrollDirection>())
        EXPECT_EQ(foundation::fromRawValue<ParentVerticalScrollDirection>(foundation::rawValue(direction)), direction);
    EXPECT_EQ(foundation::fromRawValue<ParentVerticalScrollDirection>("down"), ParentVerticalScrollDirection::down);
    EXPECT_EQ(foundation::fromRawValue<ParentVerticalScrollDirection>("Down"), std::nullopt);
    EXPECT_EQ(foundation::fromRawValue<ParentVerticalScrollDirection>("noParentScrollView"),
        ParentVerticalScrollDirection::noParentScrollView);
    EXPECT_EQ(foundation::fromRawValue<ParentVerticalScrollDirection>(""), std::nullopt);
}
