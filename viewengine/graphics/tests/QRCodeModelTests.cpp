#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ui/graphics/Color.h"
#include "viewengine/graphics/QRCodeEncoder.h"
#include "viewengine/graphics/QRCodeModel.h"

namespace vitrane::ui {
namespace {

QRCodeModel plainModel(const std::string& text, QRCorrectionLevel level = QRCorrectionLevel::medium)
{
    return QRCodeModel(text, level, QRPatternStyle::square, std::nullopt, std::nullopt, false, "star", std::nullopt,
        std::nullopt, 0, 1, 2, 8, 4, std::nullopt);
}

TEST(QRCodeEncoder, TakesTheSmallestVersionAndRaisesTheLevelWithinIt)
{
    struct Case {
        std::string text;
        QRCorrectionLevel asked;
        int version;
        QRCorrectionLevel used;
    };
    const Case cases[] = {
        {"HELLO", QRCorrectionLevel::low, 1, QRCorrectionLevel::high},
        // 17 bytes fill version 1 at L exactly; M holds only 14, so no raise.
        {"abcdefghijklmnopq", QRCorrectionLevel::low, 1, QRCorrectionLevel::low},
        {"https://example.org/store/page?item=42", QRCorrectionLevel::low, 3, QRCorrectionLevel::medium},
        {"HELLO", QRCorrectionLevel::high, 1, QRCorrectionLevel::high},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto code = encodeQRCode(c.text, c.asked);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(code->version(), c.version);
        EXPECT_EQ(code->size(), 17 + 4 * c.version);
        EXPECT_EQ(code->level(), c.used);
    }
}

TEST(QRCodeEncoder, CopiesTheModulesByColumnAndRow)
{
    const auto code = encodeQRCode("VITRANE", QRCorrectionLevel::low);
    ASSERT_TRUE(code.has_value());
    const int n = code->size();
    // Finder rings, the separator after them, and the always-dark module beside the bottom-left
    // finder, which tells columns from rows.
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(code->isDark(i, 0));
        EXPECT_TRUE(code->isDark(0, i));
        EXPECT_TRUE(code->isDark(n - 1 - i, 0));
    }
    EXPECT_FALSE(code->isDark(7, 0));
    EXPECT_TRUE(code->isDark(8, n - 8));
    EXPECT_FALSE(code->isDark(n, 0));
    EXPECT_FALSE(code->isDark(-1, 3));
}

TEST(QRCodeEncoder, KeepsCaseAndRefusesWhatDoesNotFit)
{
    const auto upper = encodeQRCode("hello world", QRCorrectionLevel::low);
    const auto lower = encodeQRCode("HELLO WORLD", QRCorrectionLevel::low);
    ASSERT_TRUE(upper && lower);
    EXPECT_NE(*upper, *lower);

    EXPECT_FALSE(encodeQRCode(std::string(3000, 'a'), QRCorrectionLevel::low).has_value());
    EXPECT_TRUE(encodeQRCode(std::string(2953, 'a'), QRCorrectionLevel::low).has_value());
    EXPECT_FALSE(encodeQRCode(std::string("a\0b", 3), QRCorrectionLevel::low).has_value());
}

TEST(QRCodeModel, FillsAbsentColoursWithThePackageDefaultsAndGetsAFreshId)
{
    const QRCodeModel first = plainModel("HELLO");
    const QRCodeModel second = plainModel("HELLO");
    EXPECT_EQ(first.patternColor, platform::ui::Color::rgba8(0x99, 0x99, 0x99));
    EXPECT_EQ(first.borderColor, platform::ui::Color::rgba8(0x17, 0x8B, 0xCC));
    EXPECT_EQ(first.symbolColor, platform::ui::Color::rgba8(0x17, 0x8B, 0xCC));
    EXPECT_EQ(first.backgroundColor, platform::ui::Color::white());
    EXPECT_NE(first.id, second.id);
    ASSERT_TRUE(first.qr.has_value());
    EXPECT_EQ(first.qr, second.qr);

    const QRCodeModel coloured("HELLO", QRCorrectionLevel::low, QRPatternStyle::dot, platform::ui::Color::black(),
        std::nullopt, true, "star.fill", std::nullopt, platform::ui::Color::gray(0.5), 3, 0.3, 2, 20, 4, 150.0);
    EXPECT_EQ(coloured.patternColor, platform::ui::Color::black());
    EXPECT_EQ(coloured.backgroundColor, platform::ui::Color::gray(0.5));
    EXPECT_EQ(coloured.frameSize, 150.0);
    EXPECT_EQ(coloured.symbolName, "star.fill");

    EXPECT_FALSE(plainModel(std::string(3000, 'a'), QRCorrectionLevel::low).qr.has_value());
}

} // namespace
} // namespace vitrane::ui
