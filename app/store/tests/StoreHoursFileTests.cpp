// "storeHours.json": written pretty with sorted keys, read strictly.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/store/StoreHoursFile.h"
#include "testsupport/TempFolder.h"

using vitrane::app::StoreHoursFile;
using vitrane::core::Store;

namespace {

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

const Store::StoreHours sampleHours{"R123", "Europe/Zurich", {"de_CH", "fr_CH"},
    {Store::Day("2024-01-15", 1705273200, 36000.5, 72000), Store::Day("2024-01-16", 1705359600, 0, 0)}};

} // namespace

TEST(StoreHoursFileForm, WrittenFilesReadBackEqualWithTheirKeysSorted)
{
    testsupport::TempFolder folder("app-store-hours-file");
    const auto file = StoreHoursFile::path(folder.path());
    EXPECT_EQ(file.filename(), "storeHours.json");
    ASSERT_FALSE(StoreHoursFile::write(file, sampleHours));
    EXPECT_EQ(StoreHoursFile::read(file).successValue(), sampleHours);

    const auto text = fileText(file);
    EXPECT_NE(text.find('\n'), std::string::npos);
    const auto before = [&](const char* a, const char* b) { return text.find(a) < text.find(b); };
    EXPECT_TRUE(before("\"days\"", "\"locales\""));
    EXPECT_TRUE(before("\"locales\"", "\"storeNumber\""));
    EXPECT_TRUE(before("\"storeNumber\"", "\"timezone\""));
    EXPECT_TRUE(before("\"date\"", "\"endTime\""));
    EXPECT_TRUE(before("\"endTime\"", "\"midnightTimeInUTCSeconds\""));
    EXPECT_TRUE(before("\"midnightTimeInUTCSeconds\"", "\"startTime\""));
    EXPECT_LT(text.find("\"startTime\""), text.find("\"locales\""));
}

TEST(StoreHoursFileForm, EveryKeyIsRequiredAndOthersAreIgnored)
{
    const std::string day = R"({"date":"d","midnightTimeInUTCSeconds":1705273200,"startTime":0,"endTime":0})";
    struct Case {
        const char* name;
        std::string text;
        bool reads;
    };
    const std::vector<Case> cases{
        {"complete, whole numbers", R"({"storeNumber":"R1","timezone":"UTC","locales":[],"days":[)" + day + "]}", true},
        {"other keys", R"({"storeNumber":"R1","timezone":"UTC","locales":[],"days":[],"extra":1})", true},
        {"no timezone", R"({"storeNumber":"R1","locales":[],"days":[]})", false},
        {"no locales", R"({"storeNumber":"R1","timezone":"UTC","days":[]})", false},
        {"a day without its start",
            R"({"storeNumber":"R1","timezone":"UTC","locales":[],"days":[{"date":"d","midnightTimeInUTCSeconds":1,"endTime":0}]})",
            false},
        {"a text for a number",
            R"({"storeNumber":"R1","timezone":"UTC","locales":[],"days":[{"date":"d","midnightTimeInUTCSeconds":"1","startTime":0,"endTime":0}]})",
            false},
        {"not JSON", "{", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StoreHoursFile::fromText(c.text).isSuccess(), c.reads);
    }
    testsupport::TempFolder folder("app-store-hours-missing");
    EXPECT_TRUE(StoreHoursFile::read(folder.path() / "storeHours.json").isFailure());
}
