#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/essentials/DevicePreviewItem.h"
#include "app/essentials/GeoLocale.h"
#include "app/essentials/PlaceholderModules.h"
#include "foundation/coding/Coding.h"
#include "foundation/utilities/UUID.h"

namespace device_preview_item_tests {

using namespace vitrane::app::essentials;
using Settings = DevicePreviewItem::Settings;

Settings previewOf(std::optional<std::string> packageName, std::string store)
{
    Settings settings;
    // A new preview gets a new package identifier: two made alike are equal only with one of theirs.
    settings.packageID = *foundation::UUID::fromString("4A1D2E3F-5B6C-4D7E-8F90-A1B2C3D4E5F6");
    settings.countryCode2L = "US";
    settings.storeNumber = std::move(store);
    settings.packageName = std::move(packageName);
    return settings;
}

DevicePreviewItem itemFor(
    const std::string& file, std::optional<Settings> settings, std::vector<DevicePreviewItem> existing = {})
{
    return DevicePreviewItem("/previews/" + file, std::move(existing), std::move(settings));
}

TEST(DevicePreviewItemTitle, NumbersThePackageNameWithinOneStore)
{
    EXPECT_EQ(itemFor("Spring Preview.ext", std::nullopt).title(), "Spring Preview.ext");
    EXPECT_EQ(itemFor("Spring Preview.ext", previewOf(std::nullopt, "R100")).title(), "Spring Preview.ext");
    EXPECT_EQ(itemFor("a", previewOf("Launch", "R100")).title(), "Launch");

    const auto first = itemFor("1", previewOf("Launch", "R100"));
    const auto second = itemFor("2", previewOf("Launch", "R100"), {first});
    ASSERT_EQ(second.title(), "Launch (1)");
    EXPECT_EQ(itemFor("3", previewOf("Launch", "R100"), {first, second}).title(), "Launch (2)");

    // The first entry bearing the title decides, even when a later one is of the same store.
    const auto other = itemFor("4", previewOf("Launch", "R200"));
    EXPECT_EQ(itemFor("5", previewOf("Launch", "R100"), {other, first}).title(), "Launch");
    // An entry without settings has no store.
    EXPECT_EQ(itemFor("6", previewOf("Launch", "R100"), {itemFor("Launch", std::nullopt)}).title(), "Launch");
}

TEST(DevicePreviewItemTitle, TwoHundredEntriesOfOneStoreAreTitledAtOnce)
{
    // Each entry holds the entries before it, as a list of preview files is built.
    std::vector<DevicePreviewItem> items;
    for (int i = 0; i < 200; ++i)
        items.push_back(itemFor(std::to_string(i), previewOf("Launch", "R100"), items));
    const auto titles = DevicePreviewItem::titles(items);
    ASSERT_EQ(titles.size(), 200u);
    EXPECT_EQ(titles[0], "Launch");
    EXPECT_EQ(titles[1], "Launch (1)");
    EXPECT_EQ(titles[199], "Launch (199)");
    EXPECT_EQ(items.back().title(), "Launch (199)");
    EXPECT_EQ(items.back(), items.back());
    auto copy = items;
    EXPECT_EQ(copy, items);
    copy[100].setSettings(previewOf("Launch", "R200"));
    EXPECT_NE(copy[100], items[100]);
    EXPECT_EQ(items[100].title(), "Launch (100)");
}

TEST(DevicePreviewItemTitle, EqualityIsDeepAndTheHashIsTheFile)
{
    const auto plain = itemFor("a", previewOf("Launch", "R100"));
    const auto other = itemFor("a", previewOf("Launch", "R200"));
    EXPECT_NE(plain, other);
    EXPECT_EQ(plain.hash(), other.hash());
    EXPECT_EQ(std::hash<DevicePreviewItem>{}(plain), std::hash<DevicePreviewItem>{}(itemFor("a", std::nullopt)));
    EXPECT_EQ(plain, itemFor("a", previewOf("Launch", "R100")));
    EXPECT_NE(itemFor("b", std::nullopt, {plain}), itemFor("b", std::nullopt, {other}));
    EXPECT_NE(itemFor("b", std::nullopt, {plain}), itemFor("b", std::nullopt, {plain, plain}));
    EXPECT_EQ(
        itemFor("b", std::nullopt, {plain}), itemFor("b", std::nullopt, {itemFor("a", previewOf("Launch", "R100"))}));
    EXPECT_NE(plain, itemFor("a", std::nullopt));
}

TEST(DevicePreviewItemTitle, SubtitleAndHeroProductComeFromTheSettings)
{
    auto settings = previewOf("Launch", "R100");
    auto item = itemFor("a", settings);
    EXPECT_EQ(item.subtitle(), std::nullopt);
    EXPECT_EQ(item.heroProductName(), std::nullopt);
    settings.storeDisplayName = "Main Street";
    settings.heroProductName = "Laptop 14";
    item.setSettings(settings);
    EXPECT_EQ(item.subtitle(), "US - Main Street");
    EXPECT_EQ(item.heroProductName(), "Laptop 14");
    EXPECT_EQ(itemFor("a", std::nullopt).subtitle(), std::nullopt);
}

TEST(GeoLocaleDecoding, FourRequiredKeysAndAWholeIdentifier)
{
    const auto decoded = foundation::coding::decode<GeoLocale>(
        R"({"locale":"fr_CA","defaultName":"French","localizedName":"Français","storeSupportedLocaleID":12,"x":1})");
    ASSERT_TRUE(decoded.isSuccess()) << decoded.error().description();
    EXPECT_EQ(decoded.value().code(), "fr_CA");
    EXPECT_EQ(decoded.value().defaultName(), "French");
    EXPECT_EQ(decoded.value().localizedName(), "Français");
    EXPECT_EQ(decoded.value().storeSupportedLocaleID(), 12);
    EXPECT_EQ(
        foundation::coding::decode<GeoLocale>(
            R"({"locale":"a","defaultName":"b","localizedName":"c","storeSupportedLocaleID":9223372036854775807})")
            .value()
            .storeSupportedLocaleID(),
        9223372036854775807);

    for (const char* text :
        {
            R"({"code":"fr_CA","defaultName":"French","localizedName":"F","storeSupportedLocaleID":12})",
            R"({"locale":"fr_CA","defaultName":"French","localizedName":"F","storeSupportedLocaleID":12.5})",
            R"({"locale":"fr_CA","defaultName":"French","localizedName":"F","storeSupportedLocaleID":"12"})",
            R"({"locale":"fr_CA","defaultName":null,"localizedName":"F","storeSupportedLocaleID":12})",
            R"({"locale":"fr_CA","defaultName":"French","localizedName":"F","storeSupportedLocaleID":9223372036854775808})",
            R"({"locale":"fr_CA","defaultName":"French","localizedName":"F"})",
        })
        EXPECT_TRUE(foundation::coding::decode<GeoLocale>(text).isFailure()) << text;
}

TEST(PlaceholderModules, EachGreets)
{
    EXPECT_EQ(ScovelCore().text(), "Hello, World!");
    EXPECT_EQ(ScovelContent().text(), "Hello, World!");
    EXPECT_EQ(ScovelDevice().text(), "Hello, World!");
    EXPECT_EQ(ScovelRetailStore().text(), "Hello, World!");
    EXPECT_EQ(ScovelNetwork().text(), "Hello, World!");
}

} // namespace device_preview_item_tests
