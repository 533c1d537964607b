#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/configuration/PropertyList.h"

namespace property_list_tests {

using vitrane::app::binaryPropertyList;
using vitrane::app::readPropertyList;
using vitrane::app::xmlPropertyList;
using Value = vitrane::app::PropertyListValue;
using Dictionary = Value::Dictionary;
using Array = Value::Array;

// The bytes with the one place holding `from` changed to `to`; empty when `from` is not there
// exactly once.
std::string patched(const std::string& bytes, const std::string& from, const std::string& to)
{
    const auto at = bytes.find(from);
    if (at == std::string::npos || bytes.find(from, at + 1) != std::string::npos)
        return {};
    return bytes.substr(0, at) + to + bytes.substr(at + from.size());
}

// libplist writes no text with a NUL, so each list is written with an "X" in its place and the
// "X" is then made a NUL in the written bytes. libplist alone would read these lists with the
// text cut at the NUL ("aXb" as "a").
TEST(BinaryPropertyList, ATextOrKeyHoldingANulIsRefusedAndTheSameListWithoutItReads)
{
    const std::string utf16X("\0X", 2);
    const std::string utf16Nul("\0\0", 2);
    struct Case {
        const char* what;
        Value list;
        std::string from; // the X as the written bytes spell it, with what is around it
        std::string to;
    };
    const std::vector<Case> cases = {
        {"key", Dictionary{{"aXb", "value"}}, "aXb", std::string("a\0b", 3)},
        {"text", Dictionary{{"key", "cXd"}}, "cXd", std::string("c\0d", 3)},
        {"text in a nested array", Dictionary{{"key", Array{"fine", Array{1, "eXf"}}}}, "eXf", std::string("e\0f", 3)},
        // Longer than 14 bytes: the length follows the marker as an integer object.
        {"long text", Array{"0123456789abcXdef"}, "cXd", std::string("c\0d", 3)},
        {"UTF-16 text", Dictionary{{"key", "\xC3\xA9Xz"}}, std::string("\0\xE9", 2) + utf16X,
            std::string("\0\xE9", 2) + utf16Nul},
        {"UTF-16 key", Dictionary{{"\xC3\xA9Xk", 1}}, std::string("\0\xE9", 2) + utf16X,
            std::string("\0\xE9", 2) + utf16Nul},
    };
    for (const auto& test : cases) {
        const auto written = binaryPropertyList(test.list);
        ASSERT_TRUE(written) << test.what;
        EXPECT_EQ(readPropertyList(*written), test.list) << test.what;
        const auto withNul = patched(*written, test.from, test.to);
        ASSERT_FALSE(withNul.empty()) << test.what << ": the X is written once";
        EXPECT_EQ(readPropertyList(withNul), std::nullopt) << test.what;
    }
}

// A binary list's ASCII string object may hold any byte: libplist reads a byte above 0x7F as it
// is and writes such a text back as UTF-16 cut at it ("a\233b" as "a"), so the list is refused, and
// such a text is not written.
TEST(BinaryPropertyList, ATextOrKeyThatIsNoUTF8IsRefusedAndNotWritten)
{
    struct Case {
        const char* what;
        Value list;
        std::string from;
        std::string to;
    };
    const std::vector<Case> cases = {
        {"key", Dictionary{{"aXb", "value"}}, "aXb", "a\233b"},
        {"text", Dictionary{{"key", Array{1, "cXd"}}}, "cXd", "c\377d"},
    };
    for (const auto& test : cases) {
        const auto written = binaryPropertyList(test.list);
        ASSERT_TRUE(written) << test.what;
        const auto notUTF8 = patched(*written, test.from, test.to);
        ASSERT_FALSE(notUTF8.empty()) << test.what << ": the X is written once";
        EXPECT_EQ(readPropertyList(notUTF8), std::nullopt) << test.what;
    }
    EXPECT_EQ(binaryPropertyList(Dictionary{{"a\233b", 1}}), std::nullopt);
    EXPECT_EQ(binaryPropertyList(Array{"c\377d"}), std::nullopt);
    EXPECT_EQ(xmlPropertyList(Array{"c\377d"}), std::nullopt);
}

// libplist's own date getter cuts the microseconds (what it wrote read back a microsecond early)
// and cuts a date before 2001 toward zero; the lowest second is its mark for no date.
TEST(BinaryPropertyList, DatesReadBackToTheMicrosecondOnBothSidesOfTheOrigin)
{
    using vitrane::app::PropertyListDate;
    for (const PropertyListDate date : {PropertyListDate{736672089, 5096}, PropertyListDate{-2, 500000},
             PropertyListDate{0, 1}, PropertyListDate{std::numeric_limits<std::int32_t>::min(), 0},
             PropertyListDate{std::numeric_limits<std::int32_t>::max(), 999999}}) {
        const Value list = Array{date};
        const auto written = binaryPropertyList(list);
        ASSERT_TRUE(written);
        EXPECT_EQ(readPropertyList(*written), list) << date.seconds << " s " << date.microseconds << " us";
    }
}

// The NUL check walks the list's own table before libplist does: it must stay within the bytes
// (the sanitizers watch) and leave such a list refused.
TEST(BinaryPropertyList, ATableOrTextOutsideTheBytesIsRefused)
{
    const auto written = *binaryPropertyList(Dictionary{{"key", "text"}});
    ASSERT_TRUE(readPropertyList(written));
    // "text" claims 127 bytes: past the objects and the end.
    EXPECT_EQ(readPropertyList(patched(written, "Ttext", "_\x10\x7Fxt")), std::nullopt);
    // The offset table starts beyond the bytes.
    auto beyond = written;
    beyond[beyond.size() - 1] = '\x7F';
    EXPECT_EQ(readPropertyList(beyond), std::nullopt);
    EXPECT_EQ(readPropertyList(written.substr(0, 20)), std::nullopt);
}

TEST(XMLPropertyList, IsWrittenWithoutADocumentTypeAndReadsBackEqual)
{
    const Value list = Dictionary{{"text", "a < b & c"}, {"number", 42}, {"real", 2.5}, {"yes", true},
        {"data", Value::Data{0, 1, 2}}, {"date", vitrane::app::PropertyListDate{86400, 0}},
        {"nested", Array{Dictionary{{"deep", "\xC3\xA9"}}, Array{}}}};
    const auto written = xmlPropertyList(list);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->find("<!DOCTYPE"), std::string::npos) << *written;
    EXPECT_EQ(written->rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n", 0), 0u)
        << *written;
    EXPECT_EQ(readPropertyList(*written), list);
}

} // namespace property_list_tests
