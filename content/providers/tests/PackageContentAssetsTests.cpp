#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/package/PackageAssets.h"
#include "content/providers/PackageContentProvider.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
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

TEST_F(PackageAssetsTest, ImagesFollowTheDecisionTable)
{
    const auto face = provider->contentProvider();
    EXPECT_TRUE(face->image("img.unbound", *node, {}).isPlaceholder());
    EXPECT_TRUE(provider->requested.empty());

    const auto picture = face->image("img.picture", *node, {});
    EXPECT_EQ(picture.kind, ContentImage::Kind::data);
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
    ASSERT_EQ(first.kind, ContentImage::Kind::data);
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
        {"img.notes", "notes.png", onePixelPng(), ContentImage::Kind::data, {1, 1}},
    };
    for (const auto& replacement : replacements) {
        SCOPED_TRACE(replacement.binding);
        const auto path = assets / replacement.file;
        const auto before = std::filesystem::last_write_time(path);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << replacement.bytes;
        std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
        EXPECT_EQ(face->image(replacement.binding, *node, {}).kind, replacement.kind);
        EXPECT_EQ(face->imageSize(replacement.binding, *node, {}), replacement.size);
    }
    std::filesystem::remove(assets / "notes.png");
    EXPECT_TRUE(face->image("img.notes", *node, {}).isPlaceholder());
    EXPECT_EQ(face->imageSize("img.notes", *node, {}), (platform::ui::Size{}));
}

// The image loader lets go of a picture's bytes once it has decoded them; the next view binding
// the picture gets the same bytes without the file being read again.
TEST_F(PackageAssetsTest, APictureIsReadOnceWhileViewsComeAndGo)
{
    const auto face = provider->contentProvider();
    const void* firstBytes = nullptr;
    {
        const auto first = face->image("img.picture", *node, {});
        ASSERT_EQ(first.kind, ContentImage::Kind::data);
        ASSERT_TRUE(first.bytes);
        firstBytes = first.bytes.get();
    }
    const auto again = face->image("img.picture", *node, {});
    ASSERT_EQ(again.kind, ContentImage::Kind::data);
    EXPECT_EQ(again.bytes.get(), firstBytes);
    const auto png = onePixelPng();
    EXPECT_EQ(*again.bytes, std::vector<std::uint8_t>(png.begin(), png.end()));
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
