#include <gtest/gtest.h>

#include <zbar.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/Component.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/graphics/QRCodeGeometry.h"
#include "viewengine/graphics/QRCodeView.h"

namespace vitrane::ui {
using namespace zbar;
namespace {

using platform::ui::Color;
using platform::ui::Rect;
using platform::ui::Size;

QRCodeModel model(const std::string& text, QRPatternStyle style = QRPatternStyle::square,
    std::optional<double> frameSize = std::nullopt, double borderWidth = 0, double padding = 0)
{
    return QRCodeModel(text, QRCorrectionLevel::low, style, Color::black(), std::nullopt, false, "star", std::nullopt,
        std::nullopt, 0, 0.3, borderWidth, 0, padding, frameSize);
}

TEST(QRCodeGeometry, PlacesPatternsAndRadiiByStyleAndSize)
{
    const QRCodeLayout dot = qrCodeLayout(25, {250, 300}, QRPatternStyle::dot, 20);
    EXPECT_DOUBLE_EQ(dot.cell, 10);
    EXPECT_DOUBLE_EQ(dot.outerRadius, 11.2);
    EXPECT_NEAR(dot.innerRadius, 1.2, 1e-9);
    ASSERT_EQ(dot.finders.size(), 3U);
    EXPECT_EQ(dot.finders[1].ring, Rect(185, 5, 60, 60));
    EXPECT_EQ(dot.finders[2].centre, Rect(20, 200, 30, 30));
    ASSERT_TRUE(dot.alignment.has_value());
    EXPECT_EQ(dot.alignment->ring, Rect(165, 165, 40, 40));
    EXPECT_EQ(dot.alignment->centre, Rect(180, 180, 10, 10));
    EXPECT_TRUE(dot.isInPattern(16, 16) && dot.isInPattern(20, 20));
    EXPECT_FALSE(dot.isInPattern(15, 16) || dot.isInPattern(21, 21) || dot.isInPattern(7, 7));

    const QRCodeLayout square = qrCodeLayout(21, {210, 210}, QRPatternStyle::square, 20);
    EXPECT_EQ(square.outerRadius, 0);
    EXPECT_EQ(square.innerRadius, 0);
    EXPECT_FALSE(square.alignment.has_value());
    EXPECT_FALSE(square.isInPattern(12, 12));
    EXPECT_EQ(square.moduleRect(3, 8), Rect(30, 80, 10, 10));

    // A rounding below one cell gives a negative inner radius, drawn as square corners.
    EXPECT_LT(qrCodeLayout(25, {250, 250}, QRPatternStyle::dot, 10).innerRadius, 0);
}

TEST(QRCodeGeometry, NamesTheFillSymbolAndBoundsTheHalo)
{
    EXPECT_EQ(filledSymbolName("star.fill"), "star.fill");
    EXPECT_EQ(filledSymbolName("star"), "star.fill");
    EXPECT_EQ(filledSymbolName("fill"), "fill.fill");

    const auto halo = haloOffsets(3, 200, 0.3);
    ASSERT_EQ(halo.size(), 45U * 3);
    EXPECT_NEAR(halo[2].x, 0, 1e-9);
    EXPECT_NEAR(halo[2].y, 2, 1e-9);
    EXPECT_NEAR(halo[3 * 11 + 1].x, 0.99939, 1e-4); // 88°: almost straight to the right
    EXPECT_NEAR(halo[3 * 11 + 1].y, 0.0349, 1e-3);

    EXPECT_TRUE(haloOffsets(0, 200, 0.3).empty());
    EXPECT_TRUE(haloOffsets(3, 0, 0.3).empty());
    EXPECT_TRUE(haloOffsets(3, -5, 0.3).empty());
    // A radius from package data far beyond the code stays within it: side / 2 × (1 - scale).
    const auto bounded = haloOffsets(1e12, 200, 0.5);
    EXPECT_EQ(bounded.size(), 45U * 51);
    EXPECT_EQ(haloOffsets(1e12, 200, -0.5).size(), bounded.size()) << "a turned symbol is as large";
    for (const auto& offset : bounded) {
        EXPECT_LE(std::hypot(offset.x, offset.y), 50 + 1e-9);
    }
}

TEST(QRCodeGeometry, HaloDrawsNoMoreCopiesThanCanShow)
{
    struct Case {
        double radius;
        double side;
        double scale;
        std::size_t perDirection;
        double reach; // the outermost copy's distance, as without the bound
    };
    const Case cases[] = {
        // A package's radius of 1e9 at 2160 px asked for about 500,000 copies.
        {1e9, 2160, 0.2, maxHaloCopiesPerDirection, 9331 * 200.0 / 2160},
        // Copies 1/3 px apart along a direction, at least half a pixel apart now.
        {11, 600, 0.3, 7, 10 * 200.0 / 600},
        // Apart by a pixel or more: as many as asked.
        {4, 200, 0.3, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        const auto halo = haloOffsets(c.radius, c.side, c.scale);
        ASSERT_EQ(halo.size(), haloDirections * c.perDirection);
        // The first direction is straight down: k-th copy at (0, distance).
        EXPECT_NEAR(halo[c.perDirection - 1].y, c.reach, 1e-6);
        for (std::size_t k = 1; k < c.perDirection; ++k) {
            EXPECT_GE(halo[k].y - halo[k - 1].y, haloMinimumSpacing - 1e-9);
        }
    }
}

TEST(QRCodeView, DrawsEveryModuleOfTheCodeInItsStyle)
{
    const Color grey = Color::rgb(0x99 / 255.0, 0x99 / 255.0, 0x99 / 255.0);
    struct Case {
        std::string text;
        QRPatternStyle style;
        std::optional<Color> patternColor;
        Color dark;
    };
    const std::vector<Case> cases{
        {"HELLO", QRPatternStyle::square, Color::black(), Color::black()},
        {"https://example.org/store?item=1", QRPatternStyle::square, Color::black(), Color::black()},
        // Absent colours: #999999 modules on white.
        {"HELLO", QRPatternStyle::dot, std::nullopt, grey},
        {"https://example.org/store?item=1", QRPatternStyle::dot, std::nullopt, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.style == QRPatternStyle::dot ? " dots" : " squares"));
        const QRCodeModel code(c.text, QRCorrectionLevel::low, c.style, c.patternColor, std::nullopt, false, "star",
            std::nullopt, std::nullopt, 0, 0.3, 0, 0, 0, std::nullopt);
        ASSERT_TRUE(code.qr.has_value());
        const int n = code.qr->size();
        const double side = n * 10;
        platform::ui::ViewHost host(platform::ui::makeView<QRCodeView>(code), {side, side});
        const auto bitmap = host.render();
        const QRCodeLayout layout = qrCodeLayout(n, {side, side}, c.style, 0);
        const auto dark = [&](int x, int y) { return x >= 0 && y >= 0 && code.qr->isDark(x, y); };
        int wrong = 0;
        int corners = 0;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const Color expected = dark(x, y) ? c.dark : Color::white();
                if (!testsupport::ui::sameColor(bitmap.pixel(x * 10 + 5, y * 10 + 5), expected, 0.05)) {
                    ++wrong;
                }
                // A dark module alone at its top left: a square fills its corner, a dot leaves it.
                if (dark(x, y) && !layout.isInPattern(x, y) && !dark(x - 1, y) && !dark(x, y - 1)
                    && !dark(x - 1, y - 1)) {
                    ++corners;
                    const Color corner = c.style == QRPatternStyle::dot ? Color::white() : c.dark;
                    if (!testsupport::ui::sameColor(bitmap.pixel(x * 10, y * 10), corner, 0.05)) {
                        ++wrong;
                    }
                }
            }
        }
        EXPECT_GT(corners, 0);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(QRCodeView, RoundsThePatternsByStyleAndRadius)
{
    // "HELLO" is version 1: 21 modules, 10 pixels each at 210 x 210.
    struct Case {
        std::string name;
        QRPatternStyle style;
        double borderCornerRadius;
        bool ringCornerDrawn; // the finder ring's outermost pixel
        bool centreCornerDrawn; // the finder centre's corner pixel
    };
    const std::vector<Case> cases{
        {"square style", QRPatternStyle::square, 60, true, true},
        {"dots, R = 40 and r = 30", QRPatternStyle::dot, 60, false, false},
        {"dots, R below one cell: square centres", QRPatternStyle::dot, 10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRCodeModel code("HELLO", QRCorrectionLevel::low, c.style, Color::black(), std::nullopt, false, "star",
            std::nullopt, std::nullopt, 0, 0.3, 0, c.borderCornerRadius, 0, std::nullopt);
        ASSERT_EQ(code.qr->size(), 21);
        platform::ui::ViewHost host(platform::ui::makeView<QRCodeView>(code), {210, 210});
        const auto bitmap = host.render();
        const auto drawn
            = [&](int x, int y) { return testsupport::ui::sameColor(bitmap.pixel(x, y), Color::black(), 0.1); };
        // Top-right finder: the ring from x = 140, the centre from (160, 20).
        EXPECT_EQ(drawn(209, 0), c.ringCornerDrawn);
        EXPECT_EQ(drawn(160, 20), c.centreCornerDrawn);
        EXPECT_TRUE(drawn(175, 5) && drawn(175, 35)) << "the ring's and the centre's middles";
        EXPECT_FALSE(drawn(175, 15)) << "the light ring between them";
    }
}

TEST(QRCodeView, DrawsTheEmbeddedSymbolWithItsFillAndHalo)
{
    const Color blue = Color::rgb(0, 0, 1);
    const Color background = Color::rgb(1, 1, 0.8);
    struct Case {
        std::string symbol;
        double strokeRadius;
        bool modulesInside; // whether the modules show inside the symbol's outline
        bool haloOutside; // whether the background covers the modules just outside it
    };
    const std::vector<Case> cases{
        {"square", 0, true, false},
        // The fill is "square.fill" in the background colour.
        {"square", 10, false, true},
        {"square.fill", 10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol + " " + std::to_string(c.strokeRadius));
        const QRCodeModel code("HELLO", QRCorrectionLevel::high, QRPatternStyle::square, Color::black(), std::nullopt,
            true, c.symbol, blue, background, c.strokeRadius, 0.4, 0, 0, 0, std::nullopt);
        ASSERT_EQ(code.qr->size(), 21);
        platform::ui::ViewHost host(platform::ui::makeView<QRCodeView>(code), {210, 210});
        const auto bitmap = host.render();
        const auto moduleColour = [&](int x, int y) { return code.qr->isDark(x, y) ? Color::black() : background; };
        // The symbol is 84 pixels wide about the middle; its outline runs about 9 pixels inside that.
        if (c.symbol == "square.fill") {
            EXPECT_TRUE(testsupport::ui::sameColor(bitmap.pixel(105, 105), blue, 0.05));
        } else {
            int darkInside = 0;
            for (int y = 9; y <= 11; ++y) {
                for (int x = 9; x <= 11; ++x) {
                    darkInside += code.qr->isDark(x, y) ? 1 : 0;
                    const Color expected = c.modulesInside ? moduleColour(x, y) : background;
                    EXPECT_TRUE(testsupport::ui::sameColor(bitmap.pixel(x * 10 + 5, y * 10 + 5), expected, 0.05))
                        << x << ", " << y;
                }
            }
            EXPECT_GT(darkInside, 0) << "nothing to hide";
        }
        // Module column 6 lies just outside the outline (x = 60 to 70).
        for (int y = 8; y <= 12; ++y) {
            const Color expected = c.haloOutside ? background : moduleColour(6, y);
            EXPECT_TRUE(testsupport::ui::sameColor(bitmap.pixel(64, y * 10 + 5), expected, 0.05)) << y;
        }
    }
}

// The texts a real QR reader finds in a drawn picture.
std::vector<std::string> scan(const platform::ui::Bitmap& bitmap)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    std::vector<unsigned char> grey(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Color c = bitmap.pixel(x, y);
            grey[static_cast<std::size_t>(y) * width + x]
                = static_cast<unsigned char>(std::lround(255 * (0.299 * c.r + 0.587 * c.g + 0.114 * c.b)));
        }
    }
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
    std::vector<std::string> texts;
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image); symbol; symbol = zbar_symbol_next(symbol)) {
            texts.emplace_back(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
        }
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return texts;
}

TEST(QRCodeView, DrawnCodesScanBackToTheirText)
{
    const std::string texts[] = {"HELLO", "https://example.org/store/page?item=42&lang=de", std::string(300, 'q')};
    for (const std::string& text : texts) {
        for (const auto level :
            {QRCorrectionLevel::low, QRCorrectionLevel::medium, QRCorrectionLevel::quartile, QRCorrectionLevel::high}) {
            SCOPED_TRACE(text.substr(0, 20) + " level " + std::to_string(static_cast<int>(level)));
            const QRCodeModel code(text, level, QRPatternStyle::square, Color::black(), Color::black(), false, "star",
                std::nullopt, std::nullopt, 0, 0.3, 2, 8, 24, std::nullopt);
            ASSERT_TRUE(code.qr.has_value());
            platform::ui::ViewHost host(platform::ui::makeView<QRCodeView>(code), {400, 400});
            EXPECT_EQ(scan(host.render()), std::vector<std::string>{text});
        }
    }
}

TEST(QRCodeView, KeepsWithinItsFrameAndWarnsWithoutACode)
{
    platform::ui::ViewHost limited(
        platform::ui::makeView<QRCodeView>(model("HELLO", QRPatternStyle::dot, 150.0, 4, 6)).id("code"), {400, 400});
    ASSERT_TRUE(limited.frame("code").has_value());
    EXPECT_EQ(limited.frame("code")->size, (Size{150, 150}));

    platform::ui::ViewHost open(platform::ui::makeView<QRCodeView>(model("HELLO")).id("code"), {400, 300});
    EXPECT_EQ(open.frame("code")->size, (Size{300, 300}));

    const QRCodeModel tooLong = model(std::string(3000, 'a'));
    EXPECT_FALSE(tooLong.qr.has_value());
    platform::ui::ViewHost warning(platform::ui::makeView<QRCodeView>(tooLong), {100, 100});
    EXPECT_NE(warning.description().find("exclamationmark.triangle.fill"), std::string::npos);
}

} // namespace
} // namespace vitrane::ui
