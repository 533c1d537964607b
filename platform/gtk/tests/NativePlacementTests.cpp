#include <gtest/gtest.h>

#include "platform/gtk/NativePlacement.h"
#include "platform/ui/description/NativeHost.h"

using namespace platform::ui;
using platform::gtk::nativePlacements;

namespace {

class Named : public NativeHostContent {
public:
    std::string description() const override { return "named"; }
    void paintStandIn(void*, const Rect&) const override { }
};

Path rectPath(const Rect& r)
{
    Path p;
    p.addRect(r);
    return p;
}

} // namespace

TEST(NativePlacement, MapsFramesThroughTransformsClipsAndLayers)
{
    auto a = std::make_shared<Named>();
    auto b = std::make_shared<Named>();
    DisplayList list;
    list.add(DisplayList::PushClip{rectPath({0, 100, 400, 200})});
    list.add(DisplayList::PushTransform{AffineTransform::translation(10, 20)});
    list.add(DisplayList::PushLayer{0.5, 0, std::nullopt, {0, 0, 400, 400}});
    list.add(DisplayList::NativeHost{a, {0, 250, 100, 100}}); // half inside the clip once moved
    list.add(DisplayList::Pop{});
    list.add(DisplayList::Pop{});
    list.add(DisplayList::NativeHost{b, {0, 0, 50, 50}}); // clipped away entirely
    list.add(DisplayList::Pop{});
    list.add(DisplayList::PushTransform{AffineTransform::rotation(Angle::fromDegrees(90))});
    list.add(DisplayList::NativeHost{b, {0, -300, 100, 50}});
    list.add(DisplayList::Pop{});

    auto placements = nativePlacements(list, {400, 400});
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_EQ(placements[0].content, a);
    EXPECT_EQ(placements[0].frame, (Rect{0, 250, 100, 100}));
    EXPECT_EQ(placements[0].transform, AffineTransform::translation(10, 20));
    EXPECT_EQ(placements[0].visible, (Rect{10, 270, 100, 30}));
    EXPECT_DOUBLE_EQ(placements[0].opacity, 0.5);
    // A rotated frame shows within its bounding box, cut at the window's edge.
    EXPECT_EQ(placements[1].content, b);
    auto visible = placements[1].visible;
    EXPECT_NEAR(visible.minX(), 250, 1e-9);
    EXPECT_NEAR(visible.width(), 50, 1e-9);
    EXPECT_NEAR(visible.minY(), 0, 1e-9);
    EXPECT_NEAR(visible.height(), 100, 1e-9);
}
