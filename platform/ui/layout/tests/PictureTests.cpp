// Pictures as image views meet them: found by path or bytes, decoded off the
// main queue, kept in a cache bounded by bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/layout/SymbolCatalogue.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::sameColor;
using testsupport::ui::stripedPng;
using testsupport::ui::waitForPictures;

namespace {

const Color red = Color::rgb(1, 0, 0);
const Color blue = Color::rgb(0, 0, 1);

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class Pictures : public ::testing::Test {
protected:
    void SetUp() override { ImageLoader::clearCache(); }
    void TearDown() override
    {
        ImageLoader::setCacheLimit(limit_);
        ImageLoader::clearCache();
    }

private:
    std::size_t limit_ = ImageLoader::cacheLimit();
};

} // namespace

TEST_F(Pictures, AreDecodedOffTheMainQueueAndLaidOutOnceReady)
{
    testsupport::TempFolder dir;
    auto path = dir.path() / "large.png";
    write(path, stripedPng({1200, 800}, {red, blue}));
    View view = HStack(VerticalAlignment::top, 0,
        {Image::file(path.string()).id("natural"), Image::file(path.string()).resizable().frame(120, 80).id("framed")})
                    .frame(2000, 1000, Alignment::topLeading());
    ViewHost host(view, {2000, 1000});
    int updates = 0;
    host.setDidUpdate([&] { ++updates; });

    // Layout did not wait: the picture is still being decoded, the image takes
    // its placeholder size (none) or the size its frame gives it.
    EXPECT_EQ(ImageLoader::pendingCount(), 1u);
    EXPECT_EQ(host.frame("natural")->size, (Size{0, 0}));
    EXPECT_EQ(host.frame("framed")->size, (Size{120, 80}));

    ASSERT_TRUE(waitForPictures(host));
    EXPECT_EQ(host.frame("natural")->size, (Size{1200, 800}));
    EXPECT_EQ(host.frame("framed")->minX(), 1200);
    EXPECT_EQ(updates, 1) << "both images share one decoding and one new layout";
    Bitmap pixels = host.render();
    EXPECT_TRUE(sameColor(pixels.pixel(100, 100), red));
    EXPECT_TRUE(sameColor(pixels.pixel(1100, 100), blue));
}

TEST_F(Pictures, AFileReplacedAtTheSamePathShowsTheNewPicture)
{
    testsupport::TempFolder dir;
    auto path = dir.path() / "asset.png";
    auto show = [&] {
        ViewHost host(Image::file(path.string()).id("asset"), {100, 100});
        EXPECT_TRUE(waitForPictures(host));
        Rect frame = *host.frame("asset");
        return std::pair{
            frame.size, host.render().pixel(static_cast<int>(frame.midX()), static_cast<int>(frame.midY()))};
    };
    write(path, stripedPng({20, 10}, {red}));
    auto [firstSize, firstColor] = show();
    EXPECT_EQ(firstSize, (Size{20, 10}));
    EXPECT_TRUE(sameColor(firstColor, red));

    // Downloaded again: written beside it and moved over the old file.
    write(dir.path() / "asset.png.part", stripedPng({30, 30}, {blue}));
    std::filesystem::rename(dir.path() / "asset.png.part", path);
    auto [secondSize, secondColor] = show();
    EXPECT_EQ(secondSize, (Size{30, 30}));
    EXPECT_TRUE(sameColor(secondColor, blue)) << secondColor.description();

    // Rewritten in place with other bytes of another length.
    write(path, stripedPng({40, 10}, {red}));
    EXPECT_EQ(show().first, (Size{40, 10}));
}

TEST_F(Pictures, TheCacheDropsTheLeastRecentlyUsedBeyondItsLimit)
{
    auto source = [](Color c) { return Image::data(stripedPng({64, 64}, {c})).payload().source; };
    ImageSource a = source(red), b = source(blue), c = source(Color::green()), d = source(Color::white());
    std::size_t one = ImageLoader::load(a)->byteCount();
    ASSERT_GT(one, 0u);
    ImageLoader::setCacheLimit(3 * one);
    ImageLoader::load(b);
    ImageLoader::load(c);
    ImageLoader::load(a); // used again: now the most recent
    ImageLoader::load(d);
    EXPECT_TRUE(ImageLoader::isCached(a));
    EXPECT_FALSE(ImageLoader::isCached(b));
    EXPECT_TRUE(ImageLoader::isCached(c));
    EXPECT_TRUE(ImageLoader::isCached(d));
    EXPECT_LE(ImageLoader::cachedBytes(), 3 * one);
    // Equal bytes from another buffer are the same picture.
    EXPECT_EQ(ImageLoader::load(source(red)), ImageLoader::load(a));
}

TEST_F(Pictures, EmptyDataIsAnErrorEveryTime)
{
    // Two buffers, so the second lookup compares bytes instead of pointers.
    for (int i = 0; i < 2; ++i) {
        auto image = ImageLoader::load(Image::data({}).payload().source);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->error(), ImageError::unreadable);
    }
    ViewHost host(Image::data({}).id("empty"), {50, 50});
    EXPECT_TRUE(waitForPictures(host));
    EXPECT_EQ(host.frame("empty")->size, (Size{0, 0}));
}

TEST(SymbolCatalogue, EveryGlyphDrawsInTheTextColourAndUnknownNamesDrawTheNeutralOne)
{
    installSymbolCatalogue();
    const auto names = symbolCatalogueNames();
    ASSERT_GT(names.size(), 100u);
    // What a symbol paints at 48 points in red on white.
    auto paint = [](const std::string& name, ImageRenderingMode mode = ImageRenderingMode::templateImage) {
        return testsupport::ui::renderToPng(
            Image::symbol(name).renderingMode(mode).resizable().foregroundColor(red).frame(48, 48), {48, 48});
    };
    auto covered = [](const Bitmap& b, const Color& color) {
        int n = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                n += sameColor(b.pixel(x, y), color, 0.1) ? 1 : 0;
            }
        }
        return n;
    };
    for (const auto& name : names) {
        const auto picture = ImageLoader::load(Image::symbol(name).payload().source);
        ASSERT_TRUE(picture) << name;
        EXPECT_FALSE(picture->error()) << name;
        EXPECT_TRUE(picture->isVector()) << name;
        EXPECT_EQ(picture->size(), (Size{24, 24})) << name;
        EXPECT_GT(covered(paint(name), red), 40) << name;
    }
    // A shape's ".fill" variant is solid where the outline is hollow.
    EXPECT_TRUE(sameColor(paint("circle.fill").pixel(24, 12), red));
    EXPECT_TRUE(sameColor(paint("circle").pixel(24, 12), Color::white()));
    // The search glyph cut out of a solid circle: solid at the circle's rim, the lens hollow.
    const Bitmap search = paint("magnifyingglass.circle.fill");
    EXPECT_TRUE(sameColor(search.pixel(24, 4), red));
    EXPECT_GT(covered(search, Color::white()), covered(paint("circle.fill"), Color::white()) + 40);
    // The warning sign keeps its own colours when drawn as it is.
    const Bitmap warning = paint("exclamationmark.triangle.fill", ImageRenderingMode::original);
    EXPECT_GT(covered(warning, Color::rgb(1, 0.8, 0)), 200);
    EXPECT_EQ(covered(warning, red), 0);
    // Any other name draws the dashed square, hollow, in the text colour.
    const Bitmap unknown = paint("no.such.symbol");
    EXPECT_GT(covered(unknown, red), 40);
    EXPECT_TRUE(sameColor(unknown.pixel(24, 24), Color::white()));
    EXPECT_EQ(symbolDocument("no.such.symbol"), "");
}

TEST(SymbolCatalogue, TheLandscapeTabletIsAWideOutlineWithItsButtonOnTheRight)
{
    installSymbolCatalogue();
    const Bitmap tablet = testsupport::ui::renderToPng(
        Image::symbol("tavisk.landscape").resizable().foregroundColor(red).frame(48, 48), {48, 48});
    EXPECT_TRUE(sameColor(tablet.pixel(24, 4), Color::white())); // above the body
    EXPECT_TRUE(sameColor(tablet.pixel(24, 10), red)); // its top edge
    EXPECT_TRUE(sameColor(tablet.pixel(24, 38), red)); // its bottom edge
    EXPECT_TRUE(sameColor(tablet.pixel(4, 24), red)); // its left edge
    EXPECT_TRUE(sameColor(tablet.pixel(24, 24), Color::white())); // hollow
    EXPECT_TRUE(sameColor(tablet.pixel(38, 24), red)); // the button
    EXPECT_TRUE(sameColor(tablet.pixel(24, 44), Color::white())); // below the body
}
