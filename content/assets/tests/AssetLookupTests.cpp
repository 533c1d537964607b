#include <gtest/gtest.h>

#include <fstream>

#include "content/assets/AssetPaths.h"
#include "content/assets/ImageService.h"
#include "content/assets/tests/AssetTestSupport.h"
#include "content/model/ContentDataEntry.h"
#include "content/package/PackageAssets.h"

using namespace vitrane::core;
using vitrane::core::assettest::FolderPackage;

namespace {

ContentDataEntry lookupEntry(std::string type, std::string identifier, std::optional<std::string> value)
{
    return ContentDataEntry(std::move(type), "", std::move(identifier), std::move(value), "", false);
}

} // namespace

// Links are followed wherever they stand, in the root's own path or inside it; a dangling link is
// judged by its own place (files are renamed over it, never written through it).
TEST(AssetPaths, InsideIsJudgedWithLinksResolved)
{
    testsupport::TempFolder folder;
    const auto real = folder.path() / "real";
    std::filesystem::create_directories(real / "img");
    std::filesystem::create_directories(folder.path() / "elsewhere");
    std::filesystem::create_directory_symlink(real, folder.path() / "through");
    std::filesystem::create_directory_symlink(real / "img", real / "pictures");
    std::filesystem::create_directory_symlink(folder.path() / "elsewhere", real / "away");
    std::filesystem::create_symlink(folder.path() / "missing", real / "dangling");
    const auto through = folder.path() / "through";
    struct Case {
        std::filesystem::path root;
        std::filesystem::path path;
        bool inside;
    };
    for (const auto& [root, path, inside] :
        std::vector<Case>{{through, through / "a.png", true}, {real, through / "img" / "a.png", true},
            {through, real / "new" / "deeper" / "a.png", true}, {real, real / "pictures" / "a.png", true},
            {real, real / "away" / "a.png", false}, {real, real / "away", false}, {real, real / "dangling", true},
            {real, real, false}, {real, through, false}, {real, real / "img" / ".." / ".." / "x", false}}) {
        EXPECT_EQ(isInside(root, path), inside) << root << " " << path;
    }
}

// The root is resolved once while it names the same folder; a root that names another one since
// (renamed away, a link put in its place) is resolved again.
TEST(AssetPaths, ARootNamingAnotherFolderIsResolvedAgain)
{
    testsupport::TempFolder folder;
    const auto root = folder.path() / "assets";
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(folder.path() / "elsewhere");
    EXPECT_TRUE(isInside(root, root / "a.png"));
    EXPECT_FALSE(isInside(root, folder.path() / "elsewhere" / "a.png"));

    std::filesystem::rename(root, folder.path() / "moved");
    std::filesystem::create_directory_symlink(folder.path() / "elsewhere", root);
    EXPECT_TRUE(isInside(root, root / "a.png"));
    EXPECT_TRUE(isInside(root, folder.path() / "elsewhere" / "a.png"));
    EXPECT_FALSE(isInside(root, folder.path() / "moved" / "a.png"));

    std::filesystem::remove(root);
    std::filesystem::create_directories(root);
    EXPECT_FALSE(isInside(root, folder.path() / "elsewhere" / "a.png"));
    EXPECT_TRUE(isInside(root, root / "b.png"));
}

// A path found inside is answered again from the object it names; once it names another (the
// file replaced by a link leading out, a folder on the way turned into one), it is judged afresh.
TEST(AssetPaths, APathFoundInsideIsJudgedAgainOnceItNamesAnotherFile)
{
    testsupport::TempFolder folder;
    const auto root = folder.path() / "assets";
    const auto outside = folder.path() / "outside";
    std::filesystem::create_directories(root / "cards");
    std::filesystem::create_directories(outside);
    for (const auto& file : {root / "a.png", root / "cards" / "b.png", outside / "a.png", outside / "b.png"})
        std::ofstream(file) << "png";
    const auto a = root / "a.png";
    const auto b = root / "cards" / "b.png";
    EXPECT_TRUE(isInside(root, a));
    EXPECT_TRUE(isInside(root, b));
    EXPECT_TRUE(isInside(root, a)) << "asked again";

    std::filesystem::remove(a);
    std::filesystem::create_symlink(outside / "a.png", a);
    EXPECT_FALSE(isInside(root, a));
    std::filesystem::rename(root / "cards", folder.path() / "cards-away");
    std::filesystem::create_directory_symlink(outside, root / "cards");
    EXPECT_FALSE(isInside(root, b));

    // Rewritten in place, a file inside stays inside.
    std::filesystem::remove(root / "cards");
    std::filesystem::create_directories(root / "cards");
    std::ofstream(b) << "new";
    EXPECT_TRUE(isInside(root, b));
    std::ofstream(b, std::ios::app) << "more";
    EXPECT_TRUE(isInside(root, b));
}

TEST(AssetPaths, RelativePathsStayInsideTheirFolder)
{
    testsupport::TempFolder folder;
    const auto root = folder.path() / "assets";
    std::filesystem::create_directories(root / "img");
    std::filesystem::create_directory_symlink(folder.path(), root / "out");
    struct Case {
        std::string relative;
        bool allowed;
    };
    for (const auto& [relative, allowed] : std::vector<Case>{{"a.png", true}, {"img/a.png", true}, {"img//a.png", true},
             {"", false}, {"/etc/passwd", false}, {"../a.png", false}, {"img/../../a", false}, {"./a.png", false},
             {"img/..", false}, {"out/a.png", false}, {std::string("a\0b", 3), false}}) {
        const auto path = pathInside(root, relative);
        EXPECT_EQ(path.has_value(), allowed) << relative;
        if (path) {
            EXPECT_TRUE(isInside(root, *path)) << relative;
        }
    }
}

TEST(AssetPaths, WebAddressesMapToTheirCacheFolder)
{
    const std::filesystem::path root = "/pkg/assets";
    EXPECT_EQ(localFolder("https://example.com/img/a.png", root), root / "https/example.com/img/a.png");
    EXPECT_EQ(localFolder("https://user@example.com:8443/a%20b.png?x=1#f", root), root / "https/example.com/a b.png");
    EXPECT_EQ(localFolder("https://example.com", root), root / "https/example.com");
    for (const auto* refused : {"file:///etc/passwd", "https:///a.png", "example.com/a.png", "https://example.com/../x",
             "https://example.com/a/%2e%2e/%2e%2e/x", "https://example.com/a/..%2F..%2Fx", "https://../a", "://x/a"})
        EXPECT_EQ(localFolder(refused, root), std::nullopt) << refused;
}

TEST(AssetPaths, SuggestedNamesKeepOnlyAPlainBaseName)
{
    EXPECT_EQ(sanitisedFileName("hero.png"), "hero.png");
    EXPECT_EQ(sanitisedFileName("../../evil.png"), "evil.png");
    EXPECT_EQ(sanitisedFileName("C:\\x\\y.png"), "y.png");
    EXPECT_EQ(sanitisedFileName("a\nb.png"), "ab.png");
    for (const auto* refused : {"", ".", "..", "a/", ".hidden", "/"})
        EXPECT_EQ(sanitisedFileName(refused), std::nullopt) << refused;
    EXPECT_EQ(dotParts("a..b"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(AssetLookups, LocalAssetURLFollowsTheEntryKind)
{
    FolderPackage fixture;
    const auto& assets = fixture.assets();
    EXPECT_EQ(ImageService::localAssetURL(lookupEntry("public.image", "a", "img/a.png"), *fixture.package),
        assets / "img/a.png");
    EXPECT_EQ(ImageService::localAssetURL(lookupEntry("public.plain-text", "a", "img/a.png"), *fixture.package),
        std::nullopt);
    // Values that leave the assets folder give nothing.
    EXPECT_EQ(ImageService::localAssetURL(lookupEntry("public.video", "a", "../../etc/passwd"), *fixture.package),
        std::nullopt);
    EXPECT_EQ(
        ImageService::localAssetURL(lookupEntry("public.image", "a", "/etc/passwd"), *fixture.package), std::nullopt);

    auto list = lookupEntry("public.image-collection", "list", std::nullopt);
    list.imageArray = {lookupEntry("public.image-url", "home.hero.url", "https://example.com/a.png")};
    EXPECT_EQ(ImageService::localAssetURL(list, *fixture.package), assets / "hero");
    list.imageArray->front().identifier = "nodots";
    EXPECT_EQ(ImageService::localAssetURL(list, *fixture.package), std::nullopt);
    list.imageArray->front().identifier = "x...";
    EXPECT_EQ(ImageService::localAssetURL(list, *fixture.package), std::nullopt);
    auto video = lookupEntry("public.video", "v", std::nullopt);
    video.imageArray = {lookupEntry("public.video", "v.1", "clips/v.mp4")};
    EXPECT_EQ(ImageService::localAssetURL(video, *fixture.package), assets / "clips/v.mp4");

    fixture.package->url.reset();
    EXPECT_EQ(
        ImageService::localAssetURL(lookupEntry("public.image", "a", "img/a.png"), *fixture.package), std::nullopt);
}

TEST(AssetLookups, AssetNameFindsCachedFiles)
{
    FolderPackage fixture;
    const auto cached = fixture.write("https/example.com/img/a.png/b-image.png");
    fixture.write("https/example.com/img/a.png/c-image.png");
    fixture.write("hero/hero.jpeg");

    const auto web = lookupEntry("public.image-url", "a", "https://example.com/img/a.png");
    EXPECT_EQ(ImageService::assetName(web, *fixture.package), cached.string());
    EXPECT_EQ(
        ImageService::assetName(lookupEntry("public.image-url", "a", "https://other.com/a.png"), *fixture.package),
        "https://other.com/a.png");

    auto list = lookupEntry("public.image-collection", "list", "fallback");
    list.imageArray = {lookupEntry("public.image-url", "home.hero.url", "https://example.com/x.png")};
    EXPECT_EQ(ImageService::assetName(list, *fixture.package), "hero.jpeg");
    list.imageArray->front().identifier = "home.....url";
    EXPECT_EQ(ImageService::assetName(list, *fixture.package), "fallback");
    EXPECT_EQ(ImageService::assetName(lookupEntry("public.image", "i", std::nullopt), *fixture.package), "");

    fixture.package->url.reset();
    EXPECT_EQ(ImageService::assetName(web, *fixture.package), "https://example.com/img/a.png");
}

TEST(AssetLookups, AssetURLMatchesWholeTrailingComponents)
{
    FolderPackage fixture;
    fixture.write("11.png");
    fixture.write("img/1.png");
    fixture.write("photos/img/1.png");
    fixture.package->assets = scanAssets(fixture.assets());
    ASSERT_EQ(fixture.package->assets.size(), 3u);

    // "1.png" is not found in "11.png", whatever the list order.
    EXPECT_EQ(ImageService::assetPath("1.png", *fixture.package), fixture.assets() / "img/1.png");
    EXPECT_EQ(ImageService::assetPath("img/1.png", *fixture.package), fixture.assets() / "img/1.png");
    EXPECT_EQ(ImageService::assetPath("photos/img/1.png", *fixture.package), fixture.assets() / "photos/img/1.png");
    EXPECT_EQ(ImageService::assetPath("11.png", *fixture.package), fixture.assets() / "11.png");
    EXPECT_EQ(ImageService::assetURL("1.png", *fixture.package), fileURLText(fixture.assets() / "img/1.png"));
    for (const auto* missing : {"", "png", ".png", "g/1.png", "2.png"})
        EXPECT_EQ(ImageService::assetURL(missing, *fixture.package), std::nullopt) << missing;
    // A full path (what assetName gives for a cached web address) matches its own asset.
    EXPECT_EQ(
        ImageService::assetPath((fixture.assets() / "11.png").string(), *fixture.package), fixture.assets() / "11.png");

    EXPECT_EQ(ImageService::assetURL("id", "title", "img/1.png", "public.image", *fixture.package),
        fileURLText(fixture.assets() / "img/1.png"));
    EXPECT_EQ(ImageService::assetURL("id", "title", "", "public.image", *fixture.package), std::nullopt);
}
