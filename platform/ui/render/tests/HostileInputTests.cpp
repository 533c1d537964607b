// Values that will arrive from decoded content packages: NaN, infinities, zero,
// huge and negative lengths, absurd pictures. None may crash, hang or blank the window.
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/ImageLoader.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::sameColor;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const Color red = Color::rgb(1, 0, 0);
const Color green = Color::rgb(0, 1, 0);

double secondsFor(const std::function<void()>& f)
{
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A red square transformed by `modify`, then a green square beside it: the
// green one must be painted whatever the first one's values are.
Bitmap besideGreen(const std::function<View(View)>& modify)
{
    View view = HStack(VerticalAlignment::top, 0,
        {
            modify(View(red).frame(50, 50)),
            View(green).frame(50, 50),
        });
    ViewHost host(view, {100, 50});
    testsupport::ui::waitForPictures(host);
    return host.render();
}

// ---- PNG built by hand (zlib stream from GIO, CRC computed here) ----
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void putBE(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> s));
    }
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body)
{
    putBE(out, static_cast<std::uint32_t>(body.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBE(out, crc32(typed.data(), typed.size()));
}

// An all-black 1-bit greyscale PNG: a few kilobytes that claim width x height pixels.
std::vector<std::uint8_t> blackPng(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    putBE(ihdr, width);
    putBE(ihdr, height);
    ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0}); // depth 1, grey, deflate, no filter, no interlace
    chunk(png, "IHDR", ihdr);
    std::size_t rowBytes = 1 + (width + 7) / 8;
    std::vector<std::uint8_t> rows(rowBytes * height, 0);
    GZlibCompressor* z = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB, 9);
    std::vector<std::uint8_t> idat(rows.size() / 100 + 4096);
    gsize read = 0, written = 0, total = 0;
    GConverterResult r;
    do {
        if (total + 65536 > idat.size()) {
            idat.resize(idat.size() * 2);
        }
        gsize inOffset = 0;
        r = g_converter_convert(G_CONVERTER(z), rows.data() + inOffset, rows.size(), idat.data() + total,
            idat.size() - total, G_CONVERTER_INPUT_AT_END, &read, &written, nullptr);
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(read));
        total += written;
    } while (r != G_CONVERTER_FINISHED && r != G_CONVERTER_ERROR);
    g_object_unref(z);
    idat.resize(total);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", {});
    return png;
}

} // namespace

// A zero scale (the start of a grow animation) or a NaN rotation is a singular
// matrix: Cairo puts the whole context in an error state and nothing after it is drawn.
TEST(HostileInput, SingularOrNanTransformDoesNotBlankTheRestOfTheFrame)
{
    struct Case {
        const char* name;
        std::function<View(View)> modify;
    };
    std::vector<Case> cases = {
        {"scale 0", [](View v) { return v.scaleEffect(0); }},
        {"scale NaN", [](View v) { return v.scaleEffect(notANumber); }},
        {"rotation NaN", [](View v) { return v.rotationEffect(Angle::fromDegrees(notANumber)); }},
        {"rotation inf", [](View v) { return v.rotationEffect(Angle::fromDegrees(INFINITY)); }},
        {"shadow offset NaN", [](View v) { return v.shadow(Color::black(), 2, notANumber, 0); }},
        {"NaN width under a rotation",
            [](View v) { return v.frame(notANumber, 50).rotationEffect(Angle::fromDegrees(5)); }},
    };
    for (const auto& c : cases) {
        Bitmap bitmap = besideGreen(c.modify);
        EXPECT_TRUE(sameColor(bitmap.pixel(75, 25), green)) << c.name << ": " << bitmap.pixel(75, 25).description();
    }
}

// The box blur walks 2*radius+1 pixels per line whatever the surface's size:
// a radius of millions takes seconds per frame, and beyond ~1e9 pixels the
// window length overflows an int.
TEST(HostileInput, HugeBlurRadiusIsCheap)
{
    double seconds = secondsFor([] { besideGreen([](View v) { return v.blur(2e6); }); });
    EXPECT_LT(seconds, 10.0); // seconds, not tens of seconds
}

TEST(HostileInput, HugeShadowRadiusIsCheap)
{
    double seconds = secondsFor([] { besideGreen([](View v) { return v.shadow(Color::black(), 2e6, 0, 0); }); });
    EXPECT_LT(seconds, 10.0); // seconds, not tens of seconds
}

TEST(HostileInput, BlurRadiusBeyondIntRangeDoesNotOverflow)
{
    // box ~ radius/2 = 1.5e9: 2*box+1 overflows (signed overflow, fatal under UBSan).
    Bitmap bitmap = besideGreen([](View v) { return v.blur(3e9); });
    EXPECT_TRUE(sameColor(bitmap.pixel(75, 25), green));
}

// An adaptive column of (almost) no minimum width makes one column per 1e-4 points.
TEST(HostileInput, AdaptiveGridColumnWithTinyMinimumStaysBounded)
{
    std::vector<View> cells;
    for (int i = 0; i < 3; ++i) {
        cells.push_back(View(red).frame(std::nullopt, 10).id(i));
    }
    View view = LazyVGrid({GridItem::adaptive(1e-4).withSpacing(0)}, cells);
    double seconds = 0;
    std::optional<Rect> first;
    seconds = secondsFor([&] {
        ViewHost host(view, {400, 100});
        host.update();
        first = host.frame(0);
    });
    ASSERT_TRUE(first);
    EXPECT_GE(first->width(), 1) << "cell is " << first->width() << " wide";
    EXPECT_LT(seconds, 10.0); // seconds, not tens of seconds
}

// NaN never equals itself, so a NaN proposal never hits the layout cache: every
// level of nested stacks measures its child three times over, 3^depth in all.
TEST(HostileInput, NanFrameDoesNotMakeLayoutExponential)
{
    auto nested = [](std::optional<double> width) {
        View v = Text("x");
        for (int i = 0; i < 11; ++i) {
            v = VStack({v, Text("y")});
        }
        return v.frame(width, 100);
    };
    double finite = secondsFor([&] {
        ViewHost host(nested(100), {200, 200});
        host.update();
    });
    double withNan = secondsFor([&] {
        ViewHost host(nested(notANumber), {200, 200});
        host.update();
    });
    EXPECT_LT(withNan, 10.0) << "finite width: " << finite << " s";
}

// A content-driven scroll position of NaN sticks: clamping keeps NaN, the content
// moves to NaN and the scroll view never scrolls again.
TEST(HostileInput, NanContentOffsetIsRejected)
{
    std::vector<View> rows;
    for (int i = 0; i < 20; ++i) {
        rows.push_back(View(red).frame(100, 50).id(i));
    }
    ViewHost host(ScrollView(VStack(rows)).id("scroll"), {100, 200});
    host.update();
    host.setContentOffset("scroll", {0, notANumber});
    host.update();
    auto offset = host.contentOffset("scroll");
    ASSERT_TRUE(offset);
    EXPECT_TRUE(std::isfinite(offset->y)) << offset->y;
    EXPECT_TRUE(host.scroll({50, 100}, 0, 30));
    auto row = host.frame(0);
    ASSERT_TRUE(row);
    EXPECT_TRUE(std::isfinite(row->minY())) << row->description();
}

std::vector<std::uint8_t> fromHex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// A small file can announce a huge raster: 12000 x 12000 is ~430 MB of pixbuf
// plus ~580 MB of Cairo surface from ~20 kB. Decoders asked to scale such a
// picture to 0 x 0 do not all stop (WebP and XPM read it as "do not scale"),
// so the size is read from the header and refused before decoding.
TEST(HostileInput, PicturesAnnouncingHugeSizesAreRefusedBeforeDecoding)
{
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        // 44 bytes of WebP (VP8) that decode to 16188 x 11640.
        {"webp vp8",
            fromHex("524946463600000057454250565038202a000000b001009d012a3c3f786d6c2076657273696f6e3d22302e30")},
        {"webp vp8l 16384 x 16384", fromHex("524946461a000000574542505650384c0d0000002fffffff0f00000000000000")},
        {"webp vp8x 20000 x 20000",
            fromHex("524946461e0000005745425056503858"
                    "0a00000000000000"
                    "1f4e001f4e00")},
        {"png 12000 x 12000", blackPng(12000, 12000)},
        {"jpeg 10000 x 10000",
            fromHex("ffd8ffe000104a46494600010100000100010000"
                    "ffc0001108271027100301110002110103110100ffd9")},
        {"gif 60000 x 60000",
            fromHex("47494638396160ea60ea0000002c0000000001000100000202440100"
                    "3b")},
        {"bmp 30000 x 30000",
            fromHex("424d36000000000000003600000028000000307500003075000001001800000000000000000000000000"
                    "0000000000000000000000000000ffffff")},
    };
    for (const auto& [name, bytes] : cases) {
        double seconds = secondsFor([&] {
            auto image = decodeImage(bytes.data(), bytes.size());
            ASSERT_TRUE(image);
            EXPECT_EQ(image->error(), ImageError::tooLarge)
                << name << " decoded at " << image->size().width << " x " << image->size().height;
        });
        EXPECT_LT(seconds, 1.0) << name; // refused from the header, not decoded
    }
    // In a view it takes no room and draws nothing.
    Bitmap b = besideGreen([&](View) { return Image::data(cases[0].second).frame(50, 50); });
    EXPECT_TRUE(sameColor(b.pixel(75, 25), green));
}

// Every pass (evaluate, measure, place, draw, hit-test, destroy) recurses once or
// more per level: nesting as deep as content can reasonably make works. (Limiting
// the depth of decoded view trees belongs to the content decoder.)
TEST(HostileInput, DeepNestingWorks)
{
    for (int depth : {500, 2000}) {
        View v = View(red).frame(10, 10);
        for (int i = 0; i < depth; ++i) {
            v = VStack({v});
        }
        ViewHost host(v, {100, 100});
        host.update();
        host.render();
        host.tap({50, 50});
        SUCCEED() << "depth " << depth;
    }
}

TEST(HostileInput, OddTextIsMeasuredAndDrawn)
{
    TextRun nanTracking("spaced");
    nanTracking.setTracking(notANumber);
    std::vector<std::pair<const char*, View>> cases = {
        {"invalid UTF-8", Text(std::string("ab\xff\xfe\xc3(cd"))},
        {"embedded NUL", Text(std::string("ab\0cd", 5))},
        {"run split inside a character", Text(std::string("\xc3")) + Text(std::string("\xa9 done"))},
        {"many newlines", Text(std::string(20000, '\n'))},
        {"NaN tracking", Text(std::vector<TextRun>{nanTracking})},
        {"huge font", Text("W").font(Font::system(20000))},
        {"NaN font", Text("W").font(Font::system(notANumber))},
        {"NaN line spacing", Text("a\nb").lineSpacing(notANumber)},
        {"huge width", Text("a b c").frame(3e6, 100)},
    };
    for (auto& [name, view] : cases) {
        double seconds = secondsFor([&] {
            ViewHost host(View(view), {200, 200});
            host.update();
            host.render();
        });
        EXPECT_LT(seconds, 10.0) << name; // seconds, not a hang
    }
}

// A picture's device size is checked with pw * ph in int: a resizable picture
// framed 50000 x 50000 points overflows (fatal under UBSan) before the 4096^2 check.
TEST(HostileInput, HugeResizablePictureFrameDoesNotOverflow)
{
    auto png = blackPng(8, 8);
    View view = HStack(VerticalAlignment::top, 0,
        {Image::data(png).resizable().frame(50000, 50000).frame(50, 50).clipped(), View(green).frame(50, 50)});
    ViewHost host(view, {100, 50});
    ASSERT_TRUE(testsupport::ui::waitForPictures(host));
    Bitmap bitmap = host.render();
    EXPECT_TRUE(sameColor(bitmap.pixel(75, 25), green));
}

// A lazy list with spacing that is not a number still builds only what shows.
TEST(HostileInput, LazyStackWithNanSpacingStaysLazy)
{
    std::vector<View> rows;
    for (int i = 0; i < 2000; ++i) {
        rows.push_back(View(red).frame(std::nullopt, 50).id(i));
    }
    ViewHost host(ScrollView(LazyVStack(HorizontalAlignment::center, notANumber, {}, rows)), {100, 200});
    EXPECT_FALSE(host.frame(1999)) << "the last row was built";
    ASSERT_TRUE(host.frame(0));
    EXPECT_TRUE(std::isfinite(host.frame(0)->minY()));
}
