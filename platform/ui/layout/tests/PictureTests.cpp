// Pictures as image views meet them: found by path or bytes, decoded off the
// main queue, kept in a cache bounded by bytes.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/CustomLayout.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/DecodedImage.h"
#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/layout/SymbolCatalogue.h"
#include "platform/ui/runtime/ProposedSize.h"
#include "testsupport/FileOpenCounter.h"
#include "testsupport/MainLoop.h"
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

namespace {

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

// A file checked for its size is opened once, however many checks and views ask for it, and the
// checking thread pays for neither reading nor decoding the picture.
TEST_F(Pictures, ACheckedFileIsOpenedOnceAndDecodedOffTheCheckingThread)
{
    testsupport::TempFolder dir;
    const auto path = dir.path() / "large.png";
    const auto bytes = stripedPng({3000, 2000}, {red, blue, Color::green()});
    write(path, bytes);
    const double decodeSeconds = [&] {
        const double start = threadCpuSeconds();
        EXPECT_FALSE(decodeImage(bytes.data(), bytes.size())->error());
        return threadCpuSeconds() - start;
    }();

    testsupport::FileOpenCounter counter(path);
    int revisions = 0;
    const double start = threadCpuSeconds();
    const auto check = ImageLoader::checkFile(path.string(), [&] { ++revisions; });
    const double checking = threadCpuSeconds() - start;
    ASSERT_TRUE(check);
    EXPECT_EQ(*check, (PictureFileCheck{true, Size{3000, 2000}, false})) << "the header's answer, while decoding";
    EXPECT_FALSE(ImageLoader::isCached(Image::file(path.string()).payload().source));
    EXPECT_EQ(ImageLoader::pendingCount(), 1u);
    EXPECT_LT(checking, decodeSeconds / 4) << "checked in " << checking << " s, decoded in " << decodeSeconds << " s";

    std::vector<View> views;
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(ImageLoader::checkFile(path.string(), {}), check);
        views.push_back(View(Image::file(path.string()).resizable()).frame(30, 20).id(i));
    }
    ViewHost host(VStack(HorizontalAlignment::leading, 0, views), {100, 1000});
    host.update();
    EXPECT_EQ(ImageLoader::pendingCount(), 1u) << "the views join the check's decoding";
    ASSERT_TRUE(waitForPictures(host));
    EXPECT_EQ(ImageLoader::checkFile(path.string(), {}), (PictureFileCheck{true, Size{3000, 2000}, true}));
    EXPECT_EQ(counter.opens(), 1);
    EXPECT_EQ(revisions, 0);
    const Rect first = *host.frame(0);
    EXPECT_TRUE(sameColor(host.render().pixel(static_cast<int>(first.minX()) + 2, static_cast<int>(first.midY())), red));
}

// What the header promised is told again when decoding says otherwise: a picture cut short fails,
// a format without a header the loader reads gets its size only from decoding.
TEST_F(Pictures, ACheckIsRevisedWhenTheDecodedPictureSaysOtherwise)
{
    const auto png = stripedPng({30, 20}, {red});
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">)"
                            R"(<rect width="30" height="20" fill="red"/></svg>)";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        PictureFileCheck provisional;
        PictureFileCheck decoded;
        int revisions;
    };
    const std::vector<Case> cases{
        {"whole.png", png, {true, Size{30, 20}, false}, {true, Size{30, 20}, true}, 0},
        {"cut.png", std::vector<std::uint8_t>(png.begin(), png.begin() + 40), {true, Size{30, 20}, false},
            {false, std::nullopt, true}, 1},
        {"drawing.svg", std::vector<std::uint8_t>(svg.begin(), svg.end()), {true, std::nullopt, false},
            {true, Size{30, 20}, true}, 1},
        {"notes.txt", {'n', 'o', 't', 'e', 's'}, {true, std::nullopt, false}, {false, std::nullopt, true}, 0},
        {"empty.png", {}, {false, std::nullopt, true}, {false, std::nullopt, true}, 0},
    };
    testsupport::TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.path() / c.name;
        write(path, c.bytes);
        int revisions = 0;
        EXPECT_EQ(ImageLoader::checkFile(path.string(), [&] { ++revisions; }), c.provisional);
        ASSERT_TRUE(testsupport::runMainLoopUntil([] { return ImageLoader::pendingCount() == 0; }));
        testsupport::drainMainLoop();
        EXPECT_EQ(ImageLoader::checkFile(path.string(), {}), c.decoded);
        EXPECT_EQ(revisions, c.revisions);
    }
    EXPECT_FALSE(ImageLoader::checkFile((dir.path() / "missing.png").string(), {}));
    EXPECT_FALSE(ImageLoader::checkFile(dir.path().string(), {})) << "a folder";
}

namespace {

// A row that counts how often it is measured.
class CountingRow final : public Layout {
public:
    explicit CountingRow(int& measures)
        : measures_(&measures)
    {
    }
    Size sizeThatFits(const ProposedSize&, const LayoutSubviews& subviews) const override
    {
        ++*measures_;
        Size total;
        for (const auto& s : subviews) {
            const Size size = s.sizeThatFits(ProposedSize::unspecified());
            total.width += size.width;
            total.height = std::max(total.height, size.height);
        }
        return total;
    }
    void placeSubviews(const Rect& bounds, const ProposedSize&, const LayoutSubviews& subviews) const override
    {
        double x = bounds.minX();
        for (const auto& s : subviews) {
            s.place({x, bounds.minY()}, ProposedSize::unspecified());
            x += s.sizeThatFits(ProposedSize::unspecified()).width;
        }
    }
    std::string description() const override { return "CountingRow"; }

private:
    int* measures_;
};

} // namespace

// A view whose picture file was checked takes the size the file's header announced before the
// picture is decoded. Decoded at that size, the picture is only drawn: nothing around it is
// measured again. A file cut short after its header fails to decode and gives its place back.
TEST_F(Pictures, AViewTakesTheAnnouncedSizeAndIsMeasuredAgainOnlyWhenThePictureSaysOtherwise)
{
    const auto png = stripedPng({60, 40}, {red});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Size decoded;
        bool measuredAgain;
    };
    const std::vector<Case> cases{
        {"whole.png", png, Size{60, 40}, false},
        {"cut.png", std::vector<std::uint8_t>(png.begin(), png.begin() + 40), Size{0, 0}, true},
    };
    testsupport::TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = (dir.path() / c.name).string();
        write(path, c.bytes);
        ASSERT_TRUE(ImageLoader::checkFile(path, {}));
        int measures = 0;
        View row = CustomLayout(std::make_shared<CountingRow>(measures),
            {Image::file(path).id("picture"), View(blue).frame(10, 10).id("after")});
        ViewHost host(View(row).frame(200, 100, Alignment::topLeading()), {200, 100});
        ASSERT_EQ(ImageLoader::pendingCount(), 1u);
        EXPECT_EQ(host.frame("picture")->size, (Size{60, 40})) << "the header's size, while decoding";
        EXPECT_EQ(host.frame("after")->minX(), 60);
        const int before = measures;

        ASSERT_TRUE(waitForPictures(host));
        EXPECT_EQ(host.frame("picture")->size, c.decoded);
        EXPECT_EQ(host.frame("after")->minX(), c.decoded.width);
        EXPECT_EQ(measures > before, c.measuredAgain) << measures << " measures, " << before << " before";
        const Bitmap pixels = host.render();
        EXPECT_EQ(sameColor(pixels.pixel(30, 20), red), !c.measuredAgain);
        EXPECT_TRUE(sameColor(pixels.pixel(static_cast<int>(c.decoded.width) + 5, 5), blue));
    }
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
