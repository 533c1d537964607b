#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/coding/Coding.h"
#include "testsupport/MainLoop.h"
#include "viewengine/device/DeviceProperties.h"

using namespace vitrane::ui;
using foundation::coding::decode;
using foundation::coding::encode;

TEST(DeviceProperties, SharedAppliesTheDefaultDeviceOnTheNextMainQueueTurn)
{
    auto& properties = DeviceProperties::shared();
    EXPECT_EQ(&properties, &DeviceProperties::shared());
    EXPECT_EQ(properties.orientation().get(), DeviceOrientation::portrait);
    EXPECT_EQ(properties.windowSize().get(), platform::ui::Size{});
    EXPECT_EQ(properties.deviceType(), foundation::rawValue(defaultPreviewDevice));

    const auto expected = screenSize(defaultPreviewDevice);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return properties.windowSize().get() == expected; }));
    EXPECT_EQ(properties.orientation().get(), DeviceOrientation::portrait);
    EXPECT_TRUE(isPhone(properties.previewDeviceProperties()->device));

    properties.setPreviewDeviceProperties({LivePreviewDevice::tabletWide, DeviceOrientation::landscape});
    const auto tablet = screenSize(LivePreviewDevice::tabletWide);
    EXPECT_EQ(properties.deviceType(), "tabletWide");
    EXPECT_EQ(properties.orientation().get(), DeviceOrientation::landscape);
    EXPECT_EQ(properties.windowSize().get(), (platform::ui::Size{tablet.height, tablet.width}));
    EXPECT_LT(tablet.width, tablet.height);
}

TEST(DeviceProperties, EveryAssignmentIsAnnounced)
{
    auto properties = DeviceProperties::make();
    int announcements = 0;
    std::vector<DeviceOrientation> orientations;
    auto willChange = properties->objectWillChange().sink([&](platform::Void) { ++announcements; });
    auto orientation
        = properties->orientation().publisher().sink([&](DeviceOrientation value) { orientations.push_back(value); });
    ASSERT_EQ(orientations.size(), 1u); // the current value

    const PreviewDeviceProperties tablet{LivePreviewDevice::tabletCompact, DeviceOrientation::portrait};
    properties->setPreviewDeviceProperties(tablet);
    const int once = announcements;
    EXPECT_GT(once, 0);
    properties->setPreviewDeviceProperties(tablet);
    EXPECT_EQ(announcements, 2 * once);
    EXPECT_EQ(orientations.size(), 3u);

    // The pending default device does not keep the object; it finds it gone and does nothing.
    std::weak_ptr<DeviceProperties> gone = properties;
    willChange.cancel();
    orientation.cancel();
    properties.reset();
    EXPECT_TRUE(gone.expired());
    testsupport::drainMainLoop();
}

TEST(DeviceProperties, PreviewDeviceJSON)
{
    const PreviewDeviceProperties value{LivePreviewDevice::tabletMedium, DeviceOrientation::landscape};
    const auto text = encode(value).value();
    EXPECT_EQ(text, R"({"device":"tabletMedium","orientation":"Landscape"})");
    EXPECT_EQ(decode<PreviewDeviceProperties>(text).value(), value);
    EXPECT_EQ(value.screenSize().width, screenSize(LivePreviewDevice::tabletMedium).height);

    for (const auto* bad : {R"({"device":"tabletMedium","orientation":"landscape"})", R"({"device":"tabletMedium"})",
             R"({"device":"watch","orientation":"Portrait"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(decode<PreviewDeviceProperties>(bad).isFailure());
    }

    // Not a key type: a map keyed by orientation is written as alternating keys and values.
    const std::map<DeviceOrientation, int> byOrientation{{DeviceOrientation::portrait, 1}};
    EXPECT_EQ(encode(byOrientation).value(), R"(["Portrait",1])");
}

TEST(DeviceProperties, PhonesComeFirst)
{
    const auto devices = foundation::allCases<LivePreviewDevice>();
    ASSERT_EQ(devices.size(), 10u);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(displayName(devices[i]));
        EXPECT_EQ(isPhone(devices[i]), i < 5);
        EXPECT_EQ(symbolName(devices[i]), i < 5 ? "device.phone" : "device.tablet");
        EXPECT_GT(screenSize(devices[i]).height, screenSize(devices[i]).width);
    }
    EXPECT_TRUE(isPhone(defaultPreviewDevice));
    EXPECT_EQ(devices[1], defaultPreviewDevice);
}
