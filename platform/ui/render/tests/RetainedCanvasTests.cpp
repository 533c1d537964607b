// A drawing kept from frame to frame: only what changed is painted again, and the pixels are
// those of a whole painting.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/render/BitmapImpl.h"
#include "platform/ui/render/Painter.h"
#include "platform/ui/render/RetainedCanvas.h"

using namespace platform::ui;

namespace {

// What a page shows: rows in a scroll view over a gradient, with one row's button lit; a badge
// above the list; a card with a shadow and a blurred strip inside the list.
struct PageState {
    int lit = -1;
    bool badge = true;
    std::string title = "Offers";
    bool gradient = true;
    bool redOnTop = false; // of two overlapping squares
};

View page(const PageState& state)
{
    std::vector<View> rows;
    for (int i = 0; i < 30; ++i) {
        View button
            = View(i == state.lit ? Color::rgb(1, 0.5, 0) : Color::rgb(0.2, 0.3, 0.9)).frame(60, 24).cornerRadius(6);
        View row = HStack(VerticalAlignment::center, 8, {Text("Row " + std::to_string(i)), Spacer(), button})
                       .padding(6)
                       .background(View(i % 2 ? Color::white() : Color::gray(0.94)));
        if (i == 7) {
            row = row.shadow(Color::black().opacity(0.5), 4, 0, 3);
        }
        if (i == 12) {
            row = row.blur(2);
        }
        rows.push_back(row);
    }
    View background = state.gradient
        ? View(LinearGradient{Gradient::evenly({Color::rgb(0.9, 0.95, 1), Color::rgb(0.6, 0.7, 0.8)})})
        : View(Color::rgb(0.9, 0.95, 1));
    View list = ScrollView(VStack(HorizontalAlignment::center, 0, rows)).frame(300, 200).id("list");
    std::vector<View> layers{background, VStack(HorizontalAlignment::center, 0, {Text(state.title), list})};
    layers.push_back(ZStack({View(Color::rgb(1, 0, 0)).frame(20, 20).offset(-5, -5).zIndex(state.redOnTop ? 1 : 0),
                                View(Color::rgb(0, 1, 0)).frame(20, 20)})
                         .offset(130, -100));
    if (state.badge) {
        layers.push_back(View(Color::rgb(0.9, 0.1, 0.1)).frame(30, 30).cornerRadius(15).offset(100, 40));
    }
    return ZStack(layers).frame(320, 240);
}

// The first pixel at which two bitmaps differ, or empty.
std::string firstDifference(const Bitmap& a, const Bitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height()) {
        return "sizes differ";
    }
    cairo_surface_flush(a.impl()->surface);
    cairo_surface_flush(b.impl()->surface);
    const int strideA = cairo_image_surface_get_stride(a.impl()->surface);
    const int strideB = cairo_image_surface_get_stride(b.impl()->surface);
    const unsigned char* pa = cairo_image_surface_get_data(a.impl()->surface);
    const unsigned char* pb = cairo_image_surface_get_data(b.impl()->surface);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (std::memcmp(pa + y * strideA + x * 4, pb + y * strideB + x * 4, 4) != 0) {
                return "at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return {};
}

} // namespace

TEST(RetainedCanvas, PaintsOnlyWhatChangedAndComesOutAsAWholePaintingWould)
{
    const Size size{320, 240};
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        PageState state;
        ViewHost host(page(state), size);
        RetainedCanvas canvas;
        const int width = static_cast<int>(size.width * scale), height = static_cast<int>(size.height * scale);
        const auto background = Color::white();
        EXPECT_EQ(canvas.update(host.displayList(), width, height, scale, background),
            static_cast<std::uint64_t>(width) * height);
        const struct {
            const char* name;
            std::function<void()> change;
            double mostPainted; // of the canvas
            double leastPainted;
        } steps[] = {
            {"nothing changes", [] {}, 0, 0},
            {"one button lights", [&] { state.lit = 2; }, 0.03, 0.01},
            {"another button lights", [&] { state.lit = 3; }, 0.06, 0.01},
            // Over a gradient the viewport's pixels cannot move: all of it is painted.
            {"the list scrolls over a gradient",
                [&] {
                    host.setContentOffset("list", {0, 10});
                },
                0.8, 0.7},
            {"the squares swap places in the drawing order", [&] { state.redOnTop = true; }, 0.02, 0.002},
            {"the badge over the list goes", [&] { state.badge = false; }, 0.03, 0.005},
            {"the title changes", [&] { state.title = "Offers of the week"; }, 0.2, 0.001},
            {"the background becomes one colour", [&] { state.gradient = false; }, 1, 0.5},
            {"the list scrolls 10 points",
                [&] {
                    host.setContentOffset("list", {0, 20});
                },
                0.25, 0.03},
            {"the list scrolls 37 points, past the shadow",
                [&] {
                    host.setContentOffset("list", {0, 57});
                },
                0.5, 0.1},
            {"the list scrolls back 20 points",
                [&] {
                    host.setContentOffset("list", {0, 37});
                },
                0.5, 0.07},
            {"the badge comes back over the list", [&] { state.badge = true; }, 0.03, 0.005},
            {"the list scrolls under the badge",
                [&] {
                    host.setContentOffset("list", {0, 45});
                },
                0.3, 0.03},
            // Half a point is no whole number of pixels at scale 1: all the viewport is painted.
            {"the list scrolls half a point",
                [&] {
                    host.setContentOffset("list", {0, 45.5});
                },
                0.8, 0.001},
            {"the list scrolls to its end",
                [&] {
                    host.setContentOffset("list", {0, 10000});
                },
                0.8, 0.01},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            step.change();
            host.setRoot(page(state));
            const auto painted = canvas.update(host.displayList(), width, height, scale, background);
            const double share = static_cast<double>(painted) / (static_cast<double>(width) * height);
            EXPECT_LE(share, step.mostPainted);
            EXPECT_GE(share, step.leastPainted);
            EXPECT_EQ(
                firstDifference(canvas.composed(), Painter::paint(host.displayList(), size, scale, background)), "");
        }
    }
}

TEST(RetainedCanvas, AScrollPaintsTheStripItUncovers)
{
    // A scroll view filling the canvas over a plain background: a step of N points paints about
    // N points' worth of rows, not the viewport.
    std::vector<View> rows;
    for (int i = 0; i < 100; ++i) {
        rows.push_back(View(i % 2 ? Color::white() : Color::gray(0.9)).frame(400, 40).overlay(Text(std::to_string(i))));
    }
    ViewHost host(ScrollView(VStack(HorizontalAlignment::center, 0, rows)).id("scroll"), {400, 300});
    RetainedCanvas canvas;
    canvas.update(host.displayList(), 400, 300, 1, Color::white());
    double offset = 0;
    for (double step : {12.0, 25.0, -8.0, 40.0}) {
        SCOPED_TRACE(step);
        offset += step;
        host.setContentOffset("scroll", {0, offset});
        const auto painted = canvas.update(host.displayList(), 400, 300, 1, Color::white());
        // The strip, and the rows whose neighbour in the list came or went.
        EXPECT_GE(painted, static_cast<std::uint64_t>(std::abs(step) * 400));
        EXPECT_LE(painted, static_cast<std::uint64_t>((std::abs(step) + 2 * 40) * 400));
        EXPECT_EQ(
            firstDifference(canvas.composed(), Painter::paint(host.displayList(), {400, 300}, 1, Color::white())), "");
    }
}

TEST(RetainedCanvas, ATileThatChangesNeverTakesAVersionATileHadBefore)
{
    // A window that takes another size with as many tiles: its new tiles must not pass for the
    // old ones (a host keeps a tile's texture while its version stays).
    ViewHost host(View(Color::rgb(0.2, 0.4, 0.6)), {300, 200});
    RetainedCanvas canvas;
    std::set<std::uint64_t> seen;
    for (Size size : {Size{300, 200}, Size{310, 210}, Size{300, 200}}) {
        host.setSize(size);
        canvas.update(
            host.displayList(), static_cast<int>(size.width), static_cast<int>(size.height), 1, Color::white());
        ASSERT_EQ(canvas.tiles().size(), 2u);
        for (const auto& tile : canvas.tiles()) {
            EXPECT_TRUE(seen.insert(tile.version).second) << tile.version;
        }
    }
}
