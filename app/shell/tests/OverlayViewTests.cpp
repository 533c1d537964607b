// The store-mode cover and the icon badge, rendered headless: black in blackout, the quiet-hours
// message centred and looked up once, and the badge's green disc with its white play sign.
#include <gtest/gtest.h>

#include "app/shell/OverlayView.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace vitrane::app;
using platform::ui::Bitmap;
using platform::ui::Color;
using platform::ui::Size;

namespace {

struct Box {
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    void add(int x, int y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    bool empty() const { return maxX < 0; }
};

Box boxOf(const Bitmap& shot, const std::function<bool(const Color&)>& test)
{
    Box box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (test(shot.pixel(x, y)))
                box.add(x, y);
    return box;
}

bool light(const Color& c)
{
    return c.r > 0.6 && c.g > 0.6 && c.b > 0.6;
}

} // namespace

TEST(OverlayView, TheBlackoutCoverIsBlackAndTheQuietCoverCentresItsMessage)
{
    const Size size{640, 400};
    auto blackout = OverlayView::make(OverlayView::Mode::blackout, {{0, 0}, size});
    const auto dark = testsupport::ui::renderToPng(blackout->body(), size);
    EXPECT_TRUE(boxOf(dark, [](const Color& c) { return c.r > 0.05 || c.g > 0.05 || c.b > 0.05; }).empty());
    EXPECT_FALSE(blackout->hasQuietHoursField());

    auto quiet = OverlayView::make(OverlayView::Mode::quietHours, {{0, 0}, size});
    const auto shot = testsupport::ui::renderToPng(quiet->body(), size);
    const Box text = boxOf(shot, light);
    ASSERT_FALSE(text.empty());
    EXPECT_NEAR((text.minX + text.maxX) / 2.0, size.width / 2, 6);
    EXPECT_NEAR((text.minY + text.maxY) / 2.0, size.height / 2, 6);
    // One line of 30-point text.
    EXPECT_GT(text.maxX - text.minX, 200);
    EXPECT_LT(text.maxY - text.minY, 40);
    EXPECT_TRUE(testsupport::ui::sameColor(shot.pixel(2, 2), Color::black()));
    EXPECT_EQ(quiet->quietHoursField(), "Tap to turn on the screen");
}

// The quiet-hours cover invites a tap that uncovers the content; the blackout cover takes taps and
// does nothing with them, since only the store's hours end blackout.
TEST(OverlayView, OnlyTheQuietHoursCoverTakesATapToUncover)
{
    const Size size{640, 400};
    for (const auto& [mode, tapped] :
        {std::pair{OverlayView::Mode::blackout, false}, std::pair{OverlayView::Mode::quietHours, true}}) {
        SCOPED_TRACE(mode == OverlayView::Mode::blackout ? "blackout" : "quiet hours");
        auto cover = OverlayView::make(mode, {{0, 0}, size});
        platform::ui::ViewHost host(cover->body(), size);
        EXPECT_EQ(testsupport::ui::tapAt(host, {320, 200}), tapped);
        EXPECT_EQ(testsupport::ui::tapAt(host, {5, 5}), tapped);
    }
}

TEST(OverlayView, TheMessageIsLookedUpOnceUnderItsKey)
{
    std::vector<std::string> asked;
    auto quiet = OverlayView::make(OverlayView::Mode::quietHours, {0, 0, 300, 200},
        [&](std::string_view key, std::string_view fallback) {
            asked.push_back(std::string(key) + "|" + std::string(fallback));
            return std::string("Touchez l'écran");
        });
    EXPECT_FALSE(quiet->hasQuietHoursField());
    EXPECT_EQ(quiet->quietHoursField(), "Touchez l'écran");
    quiet->body();
    EXPECT_EQ(quiet->quietHoursField(), "Touchez l'écran");
    EXPECT_EQ(asked, std::vector<std::string>{"QVA.quiethours.message|Tap to turn on the screen"});
}

TEST(OverlayView, TheBadgeIsAGreenDiscWithAWhitePlaySignRightOfItsCentre)
{
    const Size size{64, 64};
    const auto shot = testsupport::ui::renderToPng(dockIconOverlay(), size);
    const Box disc = boxOf(shot, [](const Color& c) { return c.g > 0.6 && c.r < 0.4 && c.b < 0.5; });
    ASSERT_FALSE(disc.empty());
    EXPECT_LE(disc.minX, 2);
    EXPECT_GE(disc.maxX, 61);
    EXPECT_LE(disc.minY, 2);
    EXPECT_GE(disc.maxY, 61);
    // The corners lie outside the disc (white paper).
    EXPECT_TRUE(testsupport::ui::sameColor(shot.pixel(1, 1), Color::white(), 0.05));

    // The play sign: white inside the disc, no wider than 16 points, moved right of the centre.
    // Only pixels well inside the disc count: the white paper shows beyond its edge.
    Box sign;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x - 31.5) * (x - 31.5) + (y - 31.5) * (y - 31.5) < 28.0 * 28.0 && light(shot.pixel(x, y)))
                sign.add(x, y);
    ASSERT_FALSE(sign.empty());
    EXPECT_LE(sign.maxX - sign.minX + 1, 17);
    EXPECT_GT((sign.minX + sign.maxX) / 2.0, 32.5);
    // A triangle pointing right, in white: tall at its left side, a point at its right.
    auto column = [&](int x) {
        int count = 0;
        for (int y = sign.minY; y <= sign.maxY; ++y)
            count += light(shot.pixel(x, y)) ? 1 : 0;
        return count;
    };
    EXPECT_GT(column(sign.minX), 2 * column(sign.maxX - 1));
    const int middleY = (sign.minY + sign.maxY) / 2;
    EXPECT_TRUE(testsupport::ui::sameColor(shot.pixel(sign.minX + 2, middleY), Color::white(), 0.05));
}
