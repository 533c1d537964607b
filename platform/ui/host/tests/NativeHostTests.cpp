#include <gtest/gtest.h>

#include <cairo.h>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/NativeHost.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::sameColor;

namespace {

// Paints its whole rectangle (and beyond, to show the clip) in one colour.
class SolidContent : public NativeHostContent {
public:
    explicit SolidContent(Color color)
        : color_(color)
    {
    }
    std::string description() const override { return "solid"; }
    void paintStandIn(void* cairoContext, const Rect& rect) const override
    {
        auto* cr = static_cast<cairo_t*>(cairoContext);
        cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
        cairo_rectangle(cr, rect.minX() - 50, rect.minY() - 50, rect.width() + 100, rect.height() + 100);
        cairo_fill(cr);
    }

private:
    Color color_;
};

std::vector<DisplayList::NativeHost> nativeItems(const ViewHost& host)
{
    std::vector<DisplayList::NativeHost> out;
    DisplayList list = host.displayList();
    for (const auto& item : list.items()) {
        if (auto n = std::get_if<DisplayList::NativeHost>(&item)) {
            out.push_back(*n);
        }
    }
    return out;
}

} // namespace

TEST(NativeHost, IsLaidOutLikeAColourAndDescribedByItsContent)
{
    auto content = std::make_shared<SolidContent>(Color::red());
    View view = VStack(HorizontalAlignment::center, 0,
        {NativeHost(content).frame(120, 80), NativeHost(content, Size{64, 36}).fixedSize(), NativeHost(content)});
    EXPECT_NE(view.description().find("NativeHost(solid)"), std::string::npos) << view.description();

    ViewHost host(view, {200, 300});
    auto items = nativeItems(host);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].rect, (Rect{40, 0, 120, 80}));
    EXPECT_EQ(items[1].rect, (Rect{68, 80, 64, 36})); // its ideal size where nothing is offered
    EXPECT_EQ(items[2].rect, (Rect{0, 116, 200, 184})); // the rest of the stack
    EXPECT_EQ(items[0].content, content);
}

TEST(NativeHost, FollowsScrollingAndLeavesTheListWhenHiddenOrOffScreen)
{
    auto content = std::make_shared<SolidContent>(Color::blue());
    View page = ScrollView(VStack(HorizontalAlignment::center, 0,
                               {View(Color::white()).frame(200, 150), NativeHost(content).frame(200, 100),
                                   View(Color::white()).frame(200, 600)}))
                    .id("scroll");
    ViewHost host(page, {200, 300});
    ASSERT_EQ(nativeItems(host).size(), 1u);
    EXPECT_EQ(nativeItems(host)[0].rect, (Rect{0, 150, 200, 100}));
    // The command sits inside the scroll view's clip, so a window can clip the widget the same way.
    EXPECT_EQ(host.displayList().description(),
        "scroll (0, 0, 200, 300) offset (0, 0)\n"
        "  fill (0, 0, 200, 150) #ffffff\n"
        "  native (0, 150, 200, 100) solid\n"
        "  fill (0, 250, 200, 600) #ffffff\n");

    host.setContentOffset("scroll", {0, 100});
    EXPECT_EQ(nativeItems(host)[0].rect, (Rect{0, 50, 200, 100}));
    host.setContentOffset("scroll", {0, 400});
    EXPECT_TRUE(nativeItems(host).empty());

    ViewHost hidden(NativeHost(content).hidden(), {100, 100});
    EXPECT_TRUE(nativeItems(hidden).empty());
}

TEST(NativeHost, PaintsItsStandInClippedToItsFrameAndTakesTaps)
{
    int taps = 0;
    View view = ZStack({View(Color::white()),
        NativeHost(std::make_shared<SolidContent>(Color::red())).frame(40, 40).onTapGesture([&] { ++taps; })});
    ViewHost host(view, {100, 100});
    Bitmap bitmap = host.render();
    EXPECT_TRUE(sameColor(bitmap.pixel(50, 50), Color::red()));
    EXPECT_TRUE(sameColor(bitmap.pixel(25, 50), Color::white())); // outside the frame the stand-in is clipped
    EXPECT_TRUE(host.tap({50, 50}));
    EXPECT_FALSE(host.tap({10, 10}));
    EXPECT_EQ(taps, 1);
}
