#include <gtest/gtest.h>

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "content/package/PackageAssets.h"
#include "content/package/PackageFolderFormat.h"
#include "content/package/PackageManifest.h"
#include "content/package/tests/PackageTestFolder.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
namespace fs = std::filesystem;

namespace {

constexpr const char* folderTestIdentifier = "0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9";

TEST(PackageManifestTest, ReadsDefaultsAndNeedsItsTwoRequiredKeys)
{
    const auto minimal = foundation::coding::decode<PackageManifest>(
        std::string(R"({"packageVersion":6,"identifier":")") + folderTestIdentifier + R"("})");
    ASSERT_TRUE(minimal.isSuccess());
    EXPECT_EQ(minimal.value().version, 1);
    EXPECT_EQ(minimal.value().packageVersion, 6);
    EXPECT_EQ(minimal.value().assetsDirectory, "assets");
    EXPECT_EQ(minimal.value().packageStrings, "strings.json");
    EXPECT_EQ(minimal.value().packageProperties, "properties.json");
    EXPECT_EQ(minimal.value().packageWebsites, "websites");

    for (const std::string text :
        {R"({"packageVersion":7})", R"({"identifier":"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9"})",
            R"({"packageVersion":7,"identifier":"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9","assetsDirectory":3})"})
        EXPECT_TRUE(foundation::coding::decode<PackageManifest>(text).isFailure()) << text;

    const auto nulls = foundation::coding::decode<PackageManifest>(std::string(R"({"version":null,"packageVersion":7,)")
        + R"("identifier":"0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9","packageWebsites":null})");
    ASSERT_TRUE(nulls.isSuccess());
    EXPECT_EQ(nulls.value().version, 1);
    EXPECT_EQ(nulls.value().packageWebsites, "websites");
    EXPECT_EQ(nulls.value().identifier.uuidString(), folderTestIdentifier);
}

TEST(PackageManifestTest, WritesCompactInItsKeyOrder)
{
    PackageManifest manifest;
    manifest.identifier = *foundation::UUID::fromString(folderTestIdentifier);
    manifest.packageStrings = "texts.json";
    const auto text = foundation::coding::encode(manifest);
    ASSERT_TRUE(text.isSuccess());
    EXPECT_EQ(text.value(),
        std::string(R"({"version":1,"packageVersion":7,"identifier":")") + folderTestIdentifier
            + R"(","packageStrings":"texts.json","assetsDirectory":"assets","packageProperties":"properties.json",)"
            + R"("packageWebsites":"websites"})");
    EXPECT_EQ(foundation::coding::decode<PackageManifest>(text.value()).value(), manifest);
}

// A downloaded manifest must not lead the reader out of the package folder.
TEST(PackageManifestTest, FolderNamesArePlainNamesOrTheDefaults)
{
    struct Case {
        std::string given;
        bool kept;
    };
    const std::vector<Case> cases{{"other.json", true}, {"../outside", false}, {"..", false}, {".", false},
        {"sub/strings.json", false}, {"/etc/passwd", false}, {"", false}, {"..hidden", true}};
    for (const auto& [given, kept] : cases) {
        PackageManifest manifest;
        manifest.assetsDirectory = manifest.packageStrings = manifest.packageProperties = manifest.packageWebsites
            = given;
        EXPECT_EQ(manifest.assetsDirectoryName(), kept ? given : "assets") << given;
        EXPECT_EQ(manifest.packageStringsName(), kept ? given : "strings.json") << given;
        EXPECT_EQ(manifest.packagePropertiesName(), kept ? given : "properties.json") << given;
        EXPECT_EQ(manifest.packageWebsitesName(), kept ? given : "websites") << given;
    }
}

TEST(PackageStringsTest, OnlyAnObjectOfTextsIsATable)
{
    const auto table = parsePackageStrings(R"({"b":"Bee","a":"Ay"})");
    ASSERT_TRUE(table.isSuccess());
    EXPECT_EQ(table.value(), (std::map<std::string, std::string>{{"a", "Ay"}, {"b", "Bee"}}));
    EXPECT_EQ(packageStringsText(table.value()), R"({"a":"Ay","b":"Bee"})");

    for (const char* empty : {R"(["a","b"])", R"({"a":"Ay","n":3})", "{}"}) {
        const auto read = parsePackageStrings(empty);
        ASSERT_TRUE(read.isSuccess()) << empty;
        EXPECT_TRUE(read.value().empty()) << empty;
    }
    for (const char* broken : {"not json", "\"text\"", "12", ""})
        EXPECT_TRUE(parsePackageStrings(broken).isFailure()) << broken;
}

TEST(PackagePropertiesTest, TheLocalDataEntryIsATextAndOtherEntriesSurvive)
{
    const auto read = parsePackagePropertiesObject(
        R"({"color":"blue","nested":{"n":[1,2.5,null]},"com.vastel.vitrane.package.data":"{\"status\":\"LOCAL\"}"})");
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(packageDataText(read.value()), std::optional<std::string>(R"({"status":"LOCAL"})"));

    const auto written = packagePropertiesText(read.value(), std::string("{}"));
    const auto again = boost::json::parse(written).as_object();
    EXPECT_EQ(again.at("color"), "blue");
    EXPECT_EQ(again.at("nested"), read.value().at("nested"));
    EXPECT_EQ(again.at("com.vastel.vitrane.package.data"), "{}");
    EXPECT_EQ(written.find('\n'), std::string::npos);

    const auto objectEntry = parsePackagePropertiesObject(R"({"com.vastel.vitrane.package.data":{"status":"LOCAL"}})");
    ASSERT_TRUE(objectEntry.isSuccess());
    EXPECT_FALSE(packageDataText(objectEntry.value()));
    EXPECT_EQ(objectEntry.value().size(), 1U);

    const auto array = parsePackagePropertiesObject("[1,2]");
    ASSERT_TRUE(array.isSuccess());
    EXPECT_TRUE(array.value().empty());
    EXPECT_TRUE(parsePackagePropertiesObject("{broken").isFailure());
    EXPECT_TRUE(parsePackagePropertiesObject("true").isFailure());
}

TEST(PackageLocaleNamesTest, OnlyPlainLocaleIdentifiersNameFiles)
{
    for (const char* good : {"en_US", "zh-Hans_CN", "sr@latin", "de.DE", "x"})
        EXPECT_TRUE(isSafeLocaleIdentifier(good)) << good;
    for (const char* bad : {"", "..", "../en_US", "a/b", "en US", "en_US\n", "a..b", "ü"})
        EXPECT_FALSE(isSafeLocaleIdentifier(bad)) << bad;
}

class PackageAssetScanTest : public testing::Test {
protected:
    static std::vector<std::pair<std::string, Asset::AssetType>> namesAndTypes(const std::vector<Asset>& assets)
    {
        std::vector<std::pair<std::string, Asset::AssetType>> result;
        for (const auto& asset : assets)
            result.emplace_back(asset.name, asset.type);
        return result;
    }

    packagetests::TemporaryFolder folder_;
    packagetests::RecordedEvents events_;
};

TEST_F(PackageAssetScanTest, ImagesByExactExtensionHiddenSkippedSubFoldersInPlace)
{
    const auto assets = folder_.path() / "assets";
    for (const char* name : {"logo.PNG", "hero.png", ".hidden.png", "clips/intro.mov", "icon.BMPf", "zz.bmpf"})
        packagetests::writeText(assets / name, "x");
    const auto scanned = scanAssets(assets);
    using T = Asset::AssetType;
    EXPECT_EQ(namesAndTypes(scanned),
        (std::vector<std::pair<std::string, T>>{
            {"intro", T::video}, {"hero", T::image}, {"icon", T::image}, {"logo", T::video}, {"zz", T::video}}));
    ASSERT_FALSE(scanned.empty());
    EXPECT_EQ(scanned.front().url, fileURLText(assets / "clips" / "intro.mov"));
    EXPECT_TRUE(events_.events().empty());
}

TEST_F(PackageAssetScanTest, AMissingFolderIsOneErrorEventAndNothing)
{
    EXPECT_TRUE(scanAssets(folder_.path() / "missing").empty());
    const auto events = events_.events();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events.front().eventType, vitrane::ui::SystemEventType::error);
    EXPECT_FALSE(events.front().message.empty());
}

// A link could lead the scan out of the package or round in a loop.
TEST_F(PackageAssetScanTest, SymbolicLinksAreNotFollowed)
{
    const auto assets = folder_.path() / "assets";
    const auto outside = folder_.path() / "outside";
    packagetests::writeText(assets / "own.png", "x");
    packagetests::writeText(outside / "secret.png", "x");
    fs::create_directory_symlink(outside, assets / "linked");
    fs::create_directory_symlink(assets, assets / "loop");
    fs::create_symlink(outside / "secret.png", assets / "file.png");
    using T = Asset::AssetType;
    EXPECT_EQ(namesAndTypes(scanAssets(assets)), (std::vector<std::pair<std::string, T>>{{"own", T::image}}));
}

TEST_F(PackageAssetScanTest, WebsitesAreEveryVisibleEntryAndAMissingFolderIsNothing)
{
    EXPECT_FALSE(listWebsites(folder_.path() / "websites"));
    packagetests::writeText(folder_.path() / "websites" / "shop" / "index.html", "x");
    packagetests::writeText(folder_.path() / "websites" / "page.zip", "x");
    packagetests::writeText(folder_.path() / "websites" / ".DS_Store", "x");
    const auto websites = listWebsites(folder_.path() / "websites");
    ASSERT_TRUE(websites);
    ASSERT_EQ(websites->size(), 2U);
    EXPECT_EQ(websites->at(0).name, "page.zip");
    EXPECT_EQ(websites->at(1).name, "shop");
    EXPECT_TRUE(events_.events().empty());
    EXPECT_TRUE(isImageFile("a/b.jpeg"));
    EXPECT_FALSE(isImageFile("a/b.JPG"));
    EXPECT_FALSE(isImageFile("png"));
}

} // namespace
