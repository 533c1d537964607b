#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/render/Painter.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::sameColor;

namespace {

const Color red = Color::rgb(1, 0, 0);
const Color green = Color::rgb(0, 1, 0);
const Color blue = Color::rgb(0, 0, 1);
const Color white = Color::white();

Bitmap draw(const View& view, Size size, double scale = 1)
{
    return testsupport::ui::renderToPng(view, size, {}, scale);
}

::testing::AssertionResult colorAt(const Bitmap& bitmap, int x, int y, const Color& expected, double tolerance = 0.02)
{
    Color actual = bitmap.pixel(x, y);
    if (sameColor(actual, expected, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.description()
                                         << ", expected " << expected.description();
}

// Encodes a solid 8x8 picture with gdk-pixbuf in the given format.
std::vector<std::uint8_t> encoded(const char* format, Color color)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 8);
    guint32 pixel = (static_cast<guint32>(color.red8()) << 24) | (static_cast<guint32>(color.green8()) << 16)
        | (static_cast<guint32>(color.blue8()) << 8) | 0xff;
    gdk_pixbuf_fill(pixbuf, pixel);
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    gboolean ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format, &error, nullptr);
    g_object_unref(pixbuf);
    std::vector<std::uint8_t> bytes;
    if (ok) {
        bytes.assign(buffer, buffer + size);
        g_free(buffer);
    }
    if (error) {
        ADD_FAILURE() << "cannot encode " << format << ": " << error->message;
        g_error_free(error);
    }
    return bytes;
}

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

} // namespace

TEST(Render, StackSceneLandsOnThePixelsItsFramesSay)
{
    testsupport::TempFolder dir;
    View view = VStack(HorizontalAlignment::leading, 8,
        {
            View(red).frame(100, 50),
            Text("Hello"),
            Spacer(),
        })
                    .padding(10)
                    .frame(400, 300);
    std::string png = (dir.path() / "stack.png").string();
    Bitmap bitmap = testsupport::ui::renderToPng(view, {400, 300}, png);
    ASSERT_TRUE(std::filesystem::exists(png));
    ASSERT_EQ(bitmap.width(), 400);
    ASSERT_EQ(bitmap.height(), 300);
    // The colour at (150, 10, 100, 50); everything around it is the white background.
    EXPECT_TRUE(colorAt(bitmap, 151, 11, red));
    EXPECT_TRUE(colorAt(bitmap, 249, 59, red));
    EXPECT_TRUE(colorAt(bitmap, 149, 35, white));
    EXPECT_TRUE(colorAt(bitmap, 200, 61, white));
    EXPECT_TRUE(colorAt(bitmap, 200, 200, white));
    // The text (150, 68, 44, 20) is drawn in the primary colour: some of its pixels are near black.
    int dark = 0;
    for (int y = 68; y < 88; ++y) {
        for (int x = 150; x < 194; ++x) {
            dark += bitmap.pixel(x, y).r < 0.3 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20);
    for (int y = 0; y < 300; ++y) {
        ASSERT_TRUE(colorAt(bitmap, 300, y, white));
    }
    // The PNG on disk holds the same pixels.
    GdkPixbuf* read = gdk_pixbuf_new_from_file(png.c_str(), nullptr);
    ASSERT_NE(read, nullptr);
    const guchar* p
        = gdk_pixbuf_read_pixels(read) + 35 * gdk_pixbuf_get_rowstride(read) + 200 * gdk_pixbuf_get_n_channels(read);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    g_object_unref(read);
}

// Drawn without a background, what the frame does not paint stays fully transparent (a new bitmap
// starts clear and is painted over as it is).
TEST(Render, WithoutABackgroundUnpaintedPixelsAreTransparent)
{
    ViewHost host(View(red).frame(20, 20).frame(60, 60), {60, 60});
    const Bitmap bitmap = host.render(1, std::nullopt);
    ASSERT_EQ(bitmap.width(), 60);
    EXPECT_TRUE(colorAt(bitmap, 30, 30, red));
    EXPECT_EQ(bitmap.pixel(5, 5).a, 0);
    EXPECT_EQ(bitmap.pixel(55, 55).a, 0);
}

TEST(Render, ModifierOrderChangesThePixels)
{
    View swatch = View(blue).frame(50, 50);
    Bitmap paddedThenFilled = draw(swatch.padding(10).background(red).frame(70, 70), {70, 70});
    Bitmap filledThenPadded = draw(swatch.background(red).padding(10).frame(70, 70), {70, 70});
    // Background after padding fills the padding too; before it, only the swatch's own area.
    EXPECT_TRUE(colorAt(paddedThenFilled, 5, 5, red));
    EXPECT_TRUE(colorAt(filledThenPadded, 5, 5, white));
    EXPECT_TRUE(colorAt(paddedThenFilled, 35, 35, blue));
    EXPECT_TRUE(colorAt(filledThenPadded, 35, 35, blue));
}

TEST(Render, ClipsShapesGradientsAndLayers)
{
    {
        Bitmap b
            = draw(View(blue).frame(100, 60).clipShape(Shape::roundedRectangle(20, RoundedCornerStyle::continuous)),
                {100, 60});
        EXPECT_TRUE(colorAt(b, 1, 1, white));
        EXPECT_TRUE(colorAt(b, 98, 58, white));
        EXPECT_TRUE(colorAt(b, 50, 30, blue));
        EXPECT_TRUE(colorAt(b, 50, 1, blue));
    }
    {
        Bitmap b = draw(ShapeView(Shape::circle()).fill(green).frame(40, 40), {40, 40});
        EXPECT_TRUE(colorAt(b, 20, 20, green));
        EXPECT_TRUE(colorAt(b, 2, 2, white));
    }
    {
        // The foreground colour fills shapes without a fill of their own.
        Bitmap b = draw(View(Shape::capsule()).foregroundColor(red).frame(80, 20), {80, 20});
        EXPECT_TRUE(colorAt(b, 40, 10, red));
        EXPECT_TRUE(colorAt(b, 0, 0, white));
    }
    {
        Bitmap b = draw(View(LinearGradient{Gradient::evenly({red, blue})}).frame(10, 100), {10, 100});
        EXPECT_TRUE(colorAt(b, 5, 0, red, 0.03));
        EXPECT_TRUE(colorAt(b, 5, 99, blue, 0.03));
        EXPECT_TRUE(colorAt(b, 5, 50, Color::rgb(0.5, 0, 0.5), 0.03));
    }
    {
        Bitmap b = draw(View(RadialGradient{Gradient::evenly({red, blue}), UnitPoint::center(), 0, 50}).frame(100, 100),
            {100, 100});
        EXPECT_TRUE(colorAt(b, 50, 50, red, 0.05));
        EXPECT_TRUE(colorAt(b, 0, 0, blue, 0.03));
    }
    {
        Bitmap b = draw(View(blue).opacity(0.5).frame(10, 10), {10, 10});
        EXPECT_TRUE(colorAt(b, 5, 5, Color::rgb(0.5, 0.5, 1), 0.02));
    }
    {
        // The shadow falls below and to the right of the square, darker than the background.
        Bitmap b
            = draw(View(blue).frame(40, 40).shadow(Color::black(), 2, 10, 10).frame(80, 80, Alignment::topLeading()),
                {80, 80});
        EXPECT_TRUE(colorAt(b, 20, 20, blue));
        EXPECT_LT(b.pixel(45, 45).r, 0.5);
        EXPECT_TRUE(colorAt(b, 70, 70, white));
        EXPECT_TRUE(colorAt(b, 45, 5, white, 0.05));
    }
    {
        // A blurred edge fades: half-way at the edge, untouched far from it.
        Bitmap sharp = draw(HStack(VerticalAlignment::center, 0, {View(red), View(blue)}).frame(100, 20), {100, 20});
        Bitmap soft
            = draw(HStack(VerticalAlignment::center, 0, {View(red), View(blue)}).blur(4).frame(100, 20), {100, 20});
        EXPECT_TRUE(colorAt(sharp, 49, 10, red));
        Color edge = soft.pixel(50, 10);
        EXPECT_GT(edge.r, 0.2);
        EXPECT_GT(edge.b, 0.2);
        EXPECT_TRUE(colorAt(soft, 20, 10, red, 0.02));
    }
    {
        // A bar turned a quarter round about its centre stands upright.
        Bitmap b = draw(View(red).frame(60, 6).rotationEffect(Angle::fromDegrees(90)).frame(60, 60), {60, 60});
        EXPECT_TRUE(colorAt(b, 30, 5, red));
        EXPECT_TRUE(colorAt(b, 5, 30, white));
    }
    {
        // Hidden views take their space but draw nothing; a scale factor doubles the pixels.
        Bitmap b = draw(View(red).frame(10, 10).hidden(), {10, 10});
        EXPECT_TRUE(colorAt(b, 5, 5, white));
        Bitmap twice = draw(View(red).frame(10, 10), {10, 10}, 2);
        EXPECT_EQ(twice.width(), 20);
        EXPECT_TRUE(colorAt(twice, 19, 19, red));
    }
}

TEST(Render, DecodesEveryPictureFormatAndSurvivesBadOnes)
{
    testsupport::TempFolder dir;
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8' "
                      "fill='#00ff00'/></svg>";
    // The smallest GIF: one red pixel.
    std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0, 0, 0, 0x2c, 0, 0,
        0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3b};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Color color;
        double tolerance;
    };
    const Case cases[] = {
        {"png", encoded("png", blue), blue, 0.01},
        {"jpeg", encoded("jpeg", red), red, 0.06},
        {"webp", encoded("webp", green), green, 0.06},
        {"gif", gif, red, 0.01},
        {"svg", bytesOf(svg), green, 0.01},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        Bitmap fromData = draw(Image::data(c.bytes, c.name).resizable().frame(20, 20), {20, 20});
        EXPECT_TRUE(colorAt(fromData, 10, 10, c.color, c.tolerance)) << c.name;
        std::string path = (dir.path() / (std::string("picture.") + c.name)).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        Bitmap fromFile = draw(Image::file(path).resizable().frame(20, 20), {20, 20});
        EXPECT_TRUE(colorAt(fromFile, 10, 10, c.color, c.tolerance)) << c.name;
    }
    // A picture that is not one, and one that is not there: nothing drawn, no crash, an error to report.
    std::vector<std::uint8_t> garbage{0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_TRUE(colorAt(draw(Image::data(garbage).resizable().frame(20, 20), {20, 20}), 10, 10, white));
    EXPECT_EQ(ImageLoader::load(Image::data(garbage).payload().source)->error(), ImageError::unreadable);
    EXPECT_EQ(ImageLoader::load(Image::file((dir.path() / "missing.png").string()).payload().source)->error(),
        ImageError::notFound);
    EXPECT_EQ(ImageLoader::load(Image::data(bytesOf("plain text, no picture")).payload().source)->error(),
        ImageError::unsupportedFormat);

    // A non-resizable picture keeps its own size.
    ViewHost host(Image::data(encoded("png", blue)).id("img"), {100, 100});
    EXPECT_EQ(host.frame("img")->size, (Size{8, 8}));
}

TEST(Render, SymbolsAreTintedWithTheTextColour)
{
    ImageLoader::registerSymbol("square.fill",
        bytesOf("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10'/></svg>"));
    ViewHost host(Image::symbol("square.fill").foregroundColor(red).id("symbol"), {60, 60});
    Rect frame = *host.frame("symbol");
    // A symbol takes the height of the body font.
    EXPECT_EQ(frame.size, (Size{17, 17}));
    Bitmap b = host.render();
    EXPECT_TRUE(colorAt(b, static_cast<int>(frame.midX()), static_cast<int>(frame.midY()), red));
    // Unknown symbols draw a placeholder instead of failing.
    Bitmap unknown = draw(Image::symbol("no.such.symbol"), {40, 40});
    EXPECT_FALSE(sameColor(unknown.pixel(20, 20), white));
}

TEST(Render, TheImageScaleSizesSymbolsAgainstTheirFont)
{
    ImageLoader::registerSymbol("square.fill",
        bytesOf("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10'/></svg>"));
    const struct {
        ImageScale scale;
        double side;
    } cases[] = {{ImageScale::small, 14}, {ImageScale::medium, 17}, {ImageScale::large, 22}};
    for (const auto& c : cases) {
        ViewHost host(Image::symbol("square.fill").id("symbol").environment<ImageScaleKey>(c.scale), {60, 60});
        EXPECT_EQ(host.frame("symbol")->size, (Size{c.side, c.side})) << toString(c.scale);
    }
    // Pictures that are not symbols keep their own size.
    ViewHost picture(Image::placeholder({8, 8}).id("picture").environment<ImageScaleKey>(ImageScale::large), {60, 60});
    EXPECT_EQ(picture.frame("picture")->size, (Size{8, 8}));
}

TEST(Render, DisplayListRecordsTheDrawingInOrder)
{
    View view = ZStack({View(red).frame(20, 20), Text("A").zIndex(-1)})
                    .padding(5)
                    .background(blue)
                    .clipShape(Shape::circle())
                    .opacity(0.5);
    ViewHost host(view, {30, 30});
    std::string list = host.displayList().description();
    // Order: background, then the text (z-index -1 goes first), then the colour; all under the clip and the layer.
    EXPECT_EQ(list.substr(0, list.find("text")),
        "layer opacity 0.5\n"
        "  clip (0, 0, 30, 30)\n"
        "    fill (0, 0, 30, 30) #0000ff\n"
        "    ");
    EXPECT_LT(list.find("text"), list.find("fill (5, 5, 20, 20) #ff0000"));
}

TEST(Render, PicturesScaledWithoutSmoothingKeepHardEdges)
{
    // Two pixels, red | blue, drawn at 200 x 100: sharp, the edge falls at x = 100.
    auto png = testsupport::ui::stripedPng({2, 1}, {red, blue});
    auto drawAt = [&](std::optional<ImageInterpolation> interpolation) {
        Image image = Image::data(png).resizable();
        return draw((interpolation ? image.interpolation(*interpolation) : image).frame(200, 100), {200, 100});
    };
    auto isSharp = [](const Bitmap& b) {
        for (int x : {0, 50, 98, 99}) {
            if (!colorAt(b, x, 50, red, 0)) {
                return false;
            }
        }
        for (int x : {100, 101, 150, 199}) {
            if (!colorAt(b, x, 50, blue, 0)) {
                return false;
            }
        }
        return true;
    };
    // Smooth first: no resampled copy may stand in for a copy made with another filter.
    const struct {
        std::optional<ImageInterpolation> interpolation;
        bool sharp;
    } cases[] = {{std::nullopt, false}, {ImageInterpolation::high, false}, {ImageInterpolation::none, true},
        {ImageInterpolation::low, false}, {ImageInterpolation::medium, false}, {ImageInterpolation::none, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(isSharp(drawAt(c.interpolation)), c.sharp)
            << (c.interpolation ? static_cast<int>(*c.interpolation) : -1);
    }
}

TEST(Render, StrokeStylesShapeTheOutline)
{
    // A square outline 10 wide, centred on the edge of (10, 10, 40, 40): its outer corner is the
    // miter's point, cut off by a round or bevel join or by a miter limit below the square's 1.41.
    auto style = [](LineJoin join, double miterLimit) {
        StrokeStyle s;
        s.lineWidth = 10;
        s.lineJoin = join;
        s.miterLimit = miterLimit;
        return s;
    };
    const struct {
        const char* name;
        StrokeStyle style;
        bool corner;
    } cases[] = {{"miter", style(LineJoin::miter, 10), true}, {"low miter limit", style(LineJoin::miter, 1), false},
        {"round", style(LineJoin::round, 10), false}, {"bevel", style(LineJoin::bevel, 10), false}};
    for (const auto& c : cases) {
        Bitmap b = draw(ShapeView(Shape::rectangle()).stroke(red, c.style).frame(40, 40).padding(10), {60, 60});
        EXPECT_TRUE(colorAt(b, 5, 5, c.corner ? red : white)) << c.name;
        EXPECT_TRUE(colorAt(b, 30, 7, red)) << c.name;
    }

    // Dashes leave gaps along the edge; a border stroke stays inside the frame.
    StrokeStyle dashed;
    dashed.lineWidth = 4;
    dashed.dash = {10, 10};
    Bitmap d = draw(ShapeView(Shape::rectangle()).strokeBorder(red, dashed).frame(60, 20), {60, 20});
    int painted = 0;
    for (int x = 0; x < 60; ++x) {
        painted += sameColor(d.pixel(x, 1), red) ? 1 : 0;
    }
    EXPECT_GT(painted, 20);
    EXPECT_LT(painted, 40);
    EXPECT_EQ(ShapeView(Shape::rectangle()).stroke(red, style(LineJoin::round, 4)).description(),
        "Rectangle().stroke(#ff0000, lineWidth: 10, lineJoin: round, miterLimit: 4)\n");

    // Dash lengths Cairo refuses draw a solid line instead of breaking the drawing.
    StrokeStyle broken;
    broken.lineWidth = 4;
    broken.dash = {-1, 0};
    broken.dashPhase = std::nan("");
    Bitmap solid = draw(
        ZStack({ShapeView(Shape::rectangle()).strokeBorder(red, broken), View(blue).frame(10, 10)}).frame(60, 20),
        {60, 20});
    EXPECT_TRUE(colorAt(solid, 15, 1, red));
    EXPECT_TRUE(colorAt(solid, 30, 10, blue));
}

TEST(Render, PictureEdgesAreSmoothedOnlyWhenAntialiased)
{
    // A red picture turned by 30 degrees: its edges cross pixels. Only an antialiased picture
    // blends them with the white below.
    auto png = testsupport::ui::stripedPng({4, 4}, {red});
    auto blended = [&](bool antialiased) {
        Bitmap b = draw(
            Image::data(png).resizable().antialiased(antialiased).frame(40, 40).rotationEffect(Angle::fromDegrees(30)),
            {60, 60});
        int count = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 60; ++x) {
                count += !sameColor(b.pixel(x, y), red, 0.05) && !sameColor(b.pixel(x, y), white, 0.05) ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(blended(false), 0);
    EXPECT_GT(blended(true), 20);
    EXPECT_NE(Image::data(png).antialiased(true).description().find("antialiased"), std::string::npos);
}

TEST(Render, MaterialsFollowTheColourSchemeAndShowWhatLiesBehind)
{
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        Bitmap b = draw(ZStack({View(red), View(Color::material(Material::regular))})
                            .environment<ColorSchemeKey>(scheme)
                            .frame(20, 20),
            {20, 20});
        const Color c = b.pixel(10, 10);
        if (scheme == ColorScheme::light) {
            EXPECT_GT(c.g, 0.6) << c.description();
        } else {
            EXPECT_LT(c.r, 0.5) << c.description();
        }
        // The red below shows through.
        EXPECT_GT(c.r, c.g + 0.1) << c.description();
    }
}
