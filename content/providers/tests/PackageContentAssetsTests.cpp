#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/package/PackageAssets.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/ui/layout/ImageLoader.h"
#include "testsupport/FileOpenCounter.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/provider/ContentProvider.h"

using namespace vitrane::core;
using vitrane::ui::ContentImage;
using vitrane::ui::ViewData;

namespace {

// A 1x1 PNG picture.
std::string onePixelPng()
{
    static const unsigned char png[]
        = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
            0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x64, 0x60, 0xf8, 0x5f, 0x0f, 0x00, 0x02, 0x87, 0x01, 0x80,
            0xeb, 0x47, 0xba, 0x92, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

// Waits until every picture being decoded is decoded.
void settlePictures()
{
    ASSERT_TRUE(testsupport::runMainLoopUntil([] { return platform::ui::ImageLoader::pendingCount() == 0; }));
    testsupport::drainMainLoop();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Records the downloads it is asked for; each stays running until the test completes it.
class RecordingDownloadProvider : public PackageContentProvider {
public:
    using PackageContentProvider::PackageContentProvider;

    foundation::Future<std::optional<foundation::AnyError>> downloadAsset(const ContentDataEntry& entry) const override
    {
        requested.push_back(entry.identifier);
        return pending.at(requested.size() - 1).future();
    }

    mutable std::vector<std::string> requested;
    // Enough for every download a test asks for.
    mutable std::vector<foundation::Promise<std::optional<foundation::AnyError>>> pending
        = std::vector<foundation::Promise<std::optional<foundation::AnyError>>>(8);
};

// A package in a temporary folder whose assets folder holds a picture, a text named .png and a
// folder named .png; entries bind each, and one entry binds a file that is not there.
class PackageAssetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ui::ImageLoader::clearCache();
        package->url = folder.path() / "package";
        const auto assets = *package->assetsURL();
        std::filesystem::create_directories(assets / "locked.png");
        std::ofstream(assets / "picture.png", std::ios::binary) << onePixelPng();
        std::ofstream(assets / "notes.png", std::ios::binary) << "not a picture at all";
        // A picture beside the package, listed as if it were one of its assets.
        std::ofstream(folder.path() / "outside.png", std::ios::binary) << onePixelPng();
        package->assets = scanAssets(assets);
        package->assets.push_back({"locked", fileURLText(assets / "locked.png"), Asset::AssetType::image});
        package->assets.push_back({"outside", fileURLText(folder.path() / "outside.png"), Asset::AssetType::image});

        ContentDataDictionary root;
        root.identifier = "root";
        root.entries = std::vector<ContentDataEntry>{imageEntry("img.picture", "picture.png"),
            imageEntry("img.notes", "notes.png"), imageEntry("img.locked", "locked.png"),
            imageEntry("img.missing", "missing.png"), imageEntry("img.outside", "outside.png"),
            imageEntry("video.missing", "clip.mp4")};
        auto content = std::make_shared<ContentData>();
        content->loadData({root});
        package->contentDataForAllLocales()[package->currentLocale()] = content;
        provider = PackageContentProvider::make<RecordingDownloadProvider>(
            package, std::nullopt, std::nullopt, nullptr, std::nullopt);
    }
    void TearDown() override
    {
        for (const auto& promise : provider->pending)
            promise.future().tryComplete(std::nullopt);
        testsupport::drainMainLoop();
    }

    static ContentDataEntry imageEntry(const std::string& identifier, const std::string& file)
    {
        return ContentDataEntry("public.image", identifier, identifier, file, "", false);
    }

    testsupport::TempFolder folder;
    std::shared_ptr<Package> package = Package::make();
    std::shared_ptr<RecordingDownloadProvider> provider;
    std::shared_ptr<ViewData> node = std::make_shared<ViewData>();
};

} // namespace

// Pictures are shown as files the UI runtime decodes; until a picture is decoded its header
// answers for it (a file whose format only decoding tells is shown until it fails).
TEST_F(PackageAssetsTest, ImagesFollowTheDecisionTable)
{
    const auto face = provider->contentProvider();
    EXPECT_TRUE(face->image("img.unbound", *node, {}).isPlaceholder());
    EXPECT_TRUE(provider->requested.empty());
    const auto assets = *package->assetsURL();

    EXPECT_EQ(face->image("img.picture", *node, {}), ContentImage::file(assets / "picture.png"));
    EXPECT_EQ(face->imageSize("img.picture", *node, {}), (platform::ui::Size{1, 1}));
    EXPECT_EQ(face->image("img.notes", *node, {}).kind, ContentImage::Kind::file);
    settlePictures();
    EXPECT_EQ(face->image("img.picture", *node, {}), ContentImage::file(assets / "picture.png"));
    EXPECT_EQ(face->imageSize("img.picture", *node, {}), (platform::ui::Size{1, 1}));

    EXPECT_TRUE(face->image("img.locked", *node, {}).isPlaceholder());
    EXPECT_EQ(face->imageSize("img.locked", *node, {}), (platform::ui::Size{}));

    const auto notes = face->image("img.notes", *node, {});
    EXPECT_EQ(notes.kind, ContentImage::Kind::empty);
    EXPECT_FALSE(notes.isPlaceholder());
    EXPECT_EQ(face->imageSize("img.notes", *node, {}), (platform::ui::Size{}));
    EXPECT_TRUE(provider->requested.empty());

    EXPECT_TRUE(face->image("img.missing", *node, {}).isPlaceholder());
    EXPECT_EQ(provider->requested, std::vector<std::string>{"img.missing"});
}

TEST_F(PackageAssetsTest, APictureFileIsCheckedAgainOnceReplaced)
{
    const auto face = provider->contentProvider();
    const auto assets = *package->assetsURL();
    // Both checked (and remembered) before the files change.
    const auto first = face->image("img.picture", *node, {});
    ASSERT_EQ(first.kind, ContentImage::Kind::file);
    face->image("img.notes", *node, {});
    settlePictures();
    EXPECT_EQ(face->image("img.picture", *node, {}), first);
    ASSERT_EQ(face->image("img.notes", *node, {}).kind, ContentImage::Kind::empty);

    struct Replacement {
        const char* binding;
        const char* file;
        std::string bytes;
        ContentImage::Kind kind;
        platform::ui::Size size;
    };
    const std::vector<Replacement> replacements{
        {"img.picture", "picture.png", "now a text file", ContentImage::Kind::empty, {}},
        {"img.notes", "notes.png", onePixelPng(), ContentImage::Kind::file, {1, 1}},
    };
    for (const auto& replacement : replacements) {
        SCOPED_TRACE(replacement.binding);
        const auto path = assets / replacement.file;
        const auto before = std::filesystem::last_write_time(path);
        writeBytes(path, replacement.bytes);
        std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
        face->image(replacement.binding, *node, {});
        settlePictures();
        EXPECT_EQ(face->image(replacement.binding, *node, {}).kind, replacement.kind);
        EXPECT_EQ(face->imageSize(replacement.binding, *node, {}), replacement.size);
    }
    std::filesystem::remove(assets / "notes.png");
    EXPECT_TRUE(face->image("img.notes", *node, {}).isPlaceholder());
    EXPECT_EQ(face->imageSize("img.notes", *node, {}), (platform::ui::Size{}));
}

// Every provider of a package is new with each page, and each item and product scope makes its
// own: a picture bound on every card of a page is still opened once, and decoded once, off the
// main thread. A picture changed on disk before the next page is read again and shows its new size.
TEST_F(PackageAssetsTest, APictureBoundEverywhereIsReadOncePerChange)
{
    const auto path = *package->assetsURL() / "picture.png";
    testsupport::FileOpenCounter counter(path);
    const auto showPage = [&] {
        std::vector<platform::ui::Size> sizes;
        for (int card = 0; card < 12; ++card) {
            const auto scoped = PackageContentProvider::make<PackageContentProvider>(
                package, "card" + std::to_string(card), std::nullopt, nullptr, std::nullopt);
            for (int binding = 0; binding < 3; ++binding) {
                EXPECT_EQ(scoped->contentProvider()->image("img.picture", *node, {}).kind, ContentImage::Kind::file);
                sizes.push_back(scoped->contentProvider()->imageSize("img.picture", *node, {}));
            }
        }
        settlePictures();
        return sizes;
    };
    EXPECT_EQ(showPage(), std::vector<platform::ui::Size>(36, platform::ui::Size{1, 1}));
    EXPECT_EQ(counter.opens(), 1);
    EXPECT_EQ(showPage(), std::vector<platform::ui::Size>(36, platform::ui::Size{1, 1}));
    EXPECT_EQ(counter.opens(), 1);

    const auto before = std::filesystem::last_write_time(path);
    const auto wider = testsupport::ui::stripedPng({3, 2}, {platform::ui::Color::rgb(1, 0, 0)});
    writeBytes(path, std::string(wider.begin(), wider.end()));
    std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
    const int writes = counter.opens();
    EXPECT_EQ(showPage(), std::vector<platform::ui::Size>(36, platform::ui::Size{3, 2}));
    EXPECT_EQ(counter.opens(), writes + 1);
}

TEST_F(PackageAssetsTest, AFileOutsideThePackageIsNeverRead)
{
    EXPECT_FALSE(provider->assetURL(*provider->contentEntry("img.outside")));
    EXPECT_TRUE(provider->contentProvider()->image("img.outside", *node, {}).isPlaceholder());
}

TEST_F(PackageAssetsTest, OneDownloadRunsPerPackageAndEntry)
{
    const auto face = provider->contentProvider();
    face->image("img.missing", *node, {});
    face->imageSize("img.missing", *node, {});
    EXPECT_FALSE(face->video("video.missing", *node, {}));
    face->video("video.missing", *node, {});
    EXPECT_EQ(provider->requested, (std::vector<std::string>{"img.missing", "video.missing"}));

    // Once it ended, a view still missing the file asks again.
    provider->pending[0].complete(std::nullopt);
    testsupport::drainMainLoop();
    face->image("img.missing", *node, {});
    EXPECT_EQ(provider->requested, (std::vector<std::string>{"img.missing", "video.missing", "img.missing"}));
}
