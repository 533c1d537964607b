#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <cairo.h>
#include <poppler.h>

#include "content/builder/LogItemForBuilder.h"
#include "content/builder/ScreenCapture.h"
#include "content/builder/Workspace.h"
#include "foundation/utilities/UUID.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

using namespace vitrane::core;
using namespace std::chrono_literals;
using platform::ui::Color;
using platform::ui::HorizontalAlignment;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::View;
using platform::ui::ViewHost;
namespace fs = std::filesystem;

namespace {

constexpr Color captureRed{1, 0, 0};
constexpr Color captureGreen{0, 1, 0};
constexpr Color captureBlue{0, 0, 1};
constexpr Color captureYellow{1, 1, 0};

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The colour of an opaque pixel of an image surface.
Color pixelAt(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    const auto argb = reinterpret_cast<const std::uint32_t*>(row)[x];
    return Color{((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0};
}

CairoSurface readPng(const fs::path& path)
{
    return CairoSurface(cairo_image_surface_create_from_png(path.c_str()));
}

// A PDF's single page: its size in points and the page drawn at one pixel per point on white.
struct PdfPage {
    int pageCount = 0;
    double width = 0;
    double height = 0;
    CairoSurface pixels;
};

PdfPage readPdf(const fs::path& path)
{
    PdfPage page;
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    PopplerDocument* document = uri ? poppler_document_new_from_file(uri, nullptr, &error) : nullptr;
    g_free(uri);
    if (!document) {
        ADD_FAILURE() << "unreadable PDF: " << (error ? error->message : "");
        g_clear_error(&error);
        return page;
    }
    page.pageCount = poppler_document_get_n_pages(document);
    if (PopplerPage* first = poppler_document_get_page(document, 0)) {
        poppler_page_get_size(first, &page.width, &page.height);
        page.pixels = CairoSurface(cairo_image_surface_create(
            CAIRO_FORMAT_ARGB32, static_cast<int>(page.width), static_cast<int>(page.height)));
        cairo_t* context = cairo_create(page.pixels.get());
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_paint(context);
        poppler_page_render(first, context);
        cairo_destroy(context);
        g_object_unref(first);
    }
    g_object_unref(document);
    return page;
}

// Stacked bands of `bandHeight` points, one per colour, in a scroll view one band high.
View scrollingBands(const std::vector<Color>& colours, double width, double bandHeight)
{
    std::vector<View> bands;
    for (const auto& colour : colours)
        bands.push_back(View(colour).frame(width, bandHeight));
    return platform::ui::ScrollView(platform::ui::VStack(HorizontalAlignment::center, 0, bands))
        .frame(width, bandHeight);
}

// A workspace in a temporary folder (with its "screenCapture" folder), the manual clock, and the
// capture notifications as they arrive.
class ScreenCaptureTest : public ::testing::Test {
protected:
    ScreenCaptureTest()
    {
        Workspace::shared().setURL(folder_.path() / "workspace");
        fs::create_directories(captures());
        observation_ = platform::NotificationCenter::defaultCenter().observe(
            "CompositeSettings.didCaptureImages", {}, std::nullopt, [this](const platform::Notification& note) {
                if (const auto* response = note.object.get<ScreenCaptureResponse>())
                    responses_.push_back(*response);
                else
                    ADD_FAILURE() << "the notification carries no response";
            });
    }

    fs::path captures() const { return folder_.path() / "workspace" / "screenCapture"; }

    std::set<fs::path> files(const std::string& extension) const
    {
        std::set<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(captures(), error))
            if (entry.path().extension() == extension)
                found.insert(entry.path());
        return found;
    }

    // The one image file written since `before`.
    fs::path newImage(const std::set<fs::path>& before) const
    {
        std::vector<fs::path> added;
        for (const auto& file : files(".PNG"))
            if (!before.contains(file))
                added.push_back(file);
        EXPECT_EQ(added.size(), 1U);
        return added.empty() ? fs::path() : added.front();
    }

    void advance(ViewHost& host, std::chrono::nanoseconds delta) { testsupport::ui::advanceClock(host, delta); }

    testsupport::TempFolder folder_;
    platform::ScopedClock clock_{testsupport::ui::manualClock()};
    std::vector<ScreenCaptureResponse> responses_;
    platform::AnyCancellable observation_;
};

} // namespace

TEST(ScreenCaptureOption, IsMadeFromItsExactTexts)
{
    EXPECT_EQ(foundation::fromRawValue<ScreenCaptureOption>("Screen"), ScreenCaptureOption::screen);
    EXPECT_EQ(foundation::fromRawValue<ScreenCaptureOption>("Full Page"), ScreenCaptureOption::fullPage);
    EXPECT_EQ(foundation::fromRawValue<ScreenCaptureOption>("full page"), std::nullopt);
    EXPECT_EQ(foundation::fromRawValue<ScreenCaptureOption>("FullPage"), std::nullopt);
}

// "Screen" anywhere, and "Full Page" on a view without a scroll view: one image of the rectangle,
// a one-image document of its size, the notification at once.
TEST_F(ScreenCaptureTest, OneImageOfTheRectangleAndADocumentAtOnce)
{
    for (const auto option : {ScreenCaptureOption::screen, ScreenCaptureOption::fullPage}) {
        SCOPED_TRACE(foundation::rawValue(option));
        const auto before = files(".PNG");
        responses_.clear();
        auto host
            = std::make_shared<ViewHost>(platform::ui::HStack(platform::ui::VerticalAlignment::top, 0,
                                             {View(captureRed).frame(100, 80), View(captureGreen).frame(100, 80)}),
                Size{200, 80});
        testsupport::ui::pumpUntilIdle(*host);

        ScreenCapture::capture(host, option, Rect(50, 10, 100, 60));

        const auto image = newImage(before);
        EXPECT_EQ(image.parent_path(), captures());
        EXPECT_EQ(image.stem().string(), foundation::UUID::fromString(image.stem().string())->uuidString());
        const auto png = readPng(image);
        ASSERT_EQ(cairo_image_surface_get_width(png.get()), 100);
        ASSERT_EQ(cairo_image_surface_get_height(png.get()), 60);
        EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(png.get(), 10, 30), captureRed));
        EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(png.get(), 90, 30), captureGreen));

        ASSERT_EQ(responses_.size(), 1U);
        EXPECT_EQ(responses_[0].request.captureView, host);
        EXPECT_EQ(responses_[0].request.captureOption, option);
        EXPECT_EQ(responses_[0].pdfURL.extension(), ".PDF");
        const auto page = readPdf(responses_[0].pdfURL);
        EXPECT_EQ(page.pageCount, 1);
        EXPECT_DOUBLE_EQ(page.width, 100);
        EXPECT_DOUBLE_EQ(page.height, 60);
        ASSERT_TRUE(page.pixels);
        EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(page.pixels.get(), 10, 30), captureRed, 0.05));
        EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(page.pixels.get(), 90, 30), captureGreen, 0.05));
    }
}

// Content three visible heights tall: an image a second, each after its scroll, then the
// document a second after the last, three heights tall with the first band at the bottom.
TEST_F(ScreenCaptureTest, AFullPageTakesOneImagePerVisibleHeight)
{
    auto host
        = std::make_shared<ViewHost>(scrollingBands({captureRed, captureGreen, captureBlue}, 120, 90), Size{120, 90});
    testsupport::ui::pumpUntilIdle(*host);
    // Scrolled away first: the capture starts at the top.
    ASSERT_EQ(host->scrollViews().size(), 1U);
    host->setContentOffset(host->scrollViews()[0].handle, {0, 90});
    testsupport::ui::pumpUntilIdle(*host);

    std::set<fs::path> before = files(".PNG");
    ScreenCapture::capture(host, ScreenCaptureOption::fullPage, Rect(0, 0, 120, 90));
    const std::vector<Color> expected{captureRed, captureGreen, captureBlue};
    for (std::size_t page = 0; page < expected.size(); ++page) {
        SCOPED_TRACE(page);
        if (page > 0)
            advance(*host, 1s);
        const auto image = newImage(before);
        before.insert(image);
        const auto png = readPng(image);
        EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(png.get(), 60, 5), expected[page]));
        EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(png.get(), 60, 85), expected[page]));
        EXPECT_TRUE(responses_.empty());
        EXPECT_TRUE(files(".PDF").empty());
    }

    advance(*host, 1s);
    ASSERT_EQ(responses_.size(), 1U);
    EXPECT_EQ(files(".PNG").size(), 3U);
    EXPECT_EQ(files(".PDF"), std::set<fs::path>{responses_[0].pdfURL});
    const auto page = readPdf(responses_[0].pdfURL);
    EXPECT_EQ(page.pageCount, 1);
    EXPECT_DOUBLE_EQ(page.width, 120);
    EXPECT_DOUBLE_EQ(page.height, 270);
    ASSERT_TRUE(page.pixels);
    // Read from the top: the last band first.
    EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(page.pixels.get(), 60, 45), captureBlue, 0.05));
    EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(page.pixels.get(), 60, 135), captureGreen, 0.05));
    EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(page.pixels.get(), 60, 225), captureRed, 0.05));

    // Nothing more follows.
    advance(*host, 3s);
    EXPECT_EQ(responses_.size(), 1U);
    EXPECT_EQ(files(".PNG").size(), 3U);
}

TEST_F(ScreenCaptureTest, AFullPageOfOneHeightEndsAfterASecondWithoutAnotherImage)
{
    auto host = std::make_shared<ViewHost>(scrollingBands({captureYellow}, 100, 50), Size{100, 50});
    testsupport::ui::pumpUntilIdle(*host);

    ScreenCapture::capture(host, ScreenCaptureOption::fullPage, Rect(0, 0, 100, 50));
    EXPECT_EQ(files(".PNG").size(), 1U);
    EXPECT_TRUE(responses_.empty());

    advance(*host, 1s);
    ASSERT_EQ(responses_.size(), 1U);
    EXPECT_EQ(files(".PNG").size(), 1U);
    const auto page = readPdf(responses_[0].pdfURL);
    EXPECT_DOUBLE_EQ(page.width, 100);
    EXPECT_DOUBLE_EQ(page.height, 50);
    ASSERT_TRUE(page.pixels);
    EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(page.pixels.get(), 50, 25), captureYellow, 0.05));
}

// A scroll view that goes while a capture runs: no document and no notification.
TEST_F(ScreenCaptureTest, AFullPageStopsWhenItsScrollViewHasGone)
{
    auto host = std::make_shared<ViewHost>(scrollingBands({captureRed, captureGreen}, 100, 50), Size{100, 50});
    testsupport::ui::pumpUntilIdle(*host);
    ScreenCapture::capture(host, ScreenCaptureOption::fullPage, Rect(0, 0, 100, 50));
    host->setRoot(View(captureBlue));
    advance(*host, 1s);
    advance(*host, 1s);
    EXPECT_TRUE(responses_.empty());
    EXPECT_TRUE(files(".PDF").empty());
    EXPECT_EQ(files(".PNG").size(), 1U);
}

TEST_F(ScreenCaptureTest, RendersThatFailWriteNothingButTheNotificationNamesADocument)
{
    for (const auto option : {ScreenCaptureOption::screen, ScreenCaptureOption::fullPage}) {
        auto host = std::make_shared<ViewHost>(scrollingBands({captureRed}, 100, 50), Size{100, 50});
        testsupport::ui::pumpUntilIdle(*host);
        ScreenCapture::capture(host, option, Rect(0, 0, 0, 0));
        advance(*host, 1s);
    }
    ASSERT_EQ(responses_.size(), 2U);
    for (const auto& response : responses_) {
        EXPECT_EQ(response.pdfURL.parent_path(), captures());
        EXPECT_EQ(response.pdfURL.extension(), ".PDF");
        EXPECT_FALSE(fs::exists(response.pdfURL));
    }
    EXPECT_TRUE(fs::is_empty(captures()));
}

TEST_F(ScreenCaptureTest, AnImageThatCannotBeWrittenIsReportedAndTheCaptureGoesOn)
{
    auto recorder = testsupport::SystemEventRecorder::install();
    fs::remove_all(captures());

    auto host = std::make_shared<ViewHost>(View(captureRed), Size{40, 40});
    testsupport::ui::pumpUntilIdle(*host);
    ScreenCapture::capture(host, ScreenCaptureOption::screen, Rect(0, 0, 40, 40));

    const auto messages = recorder->messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].rfind("Error saving image from ImageCapture: ", 0), 0U);
    EXPECT_GT(messages[0].size(), std::string("Error saving image from ImageCapture: ").size());
    EXPECT_EQ(responses_.size(), 1U);
}

// Narrower images are stretched to the widest; a missing file is left out and the next image
// moves down into its place.
TEST_F(ScreenCaptureTest, TheDocumentStretchesImagesToTheWidestAndSkipsMissingOnes)
{
    auto host = std::make_shared<ViewHost>(platform::ui::HStack(platform::ui::VerticalAlignment::top, 0,
                                               {View(captureRed).frame(50, 40), View(captureGreen).frame(150, 40)}),
        Size{200, 40});
    testsupport::ui::pumpUntilIdle(*host);
    CapturedImageList images;
    ScreenCapture::saveImage(*ScreenCapture::renderPNG(*host, Rect(0, 0, 50, 40)), Size{50, 40}, images);
    images.push_back({captures() / "missing.PNG", Size{80, 30}});
    ScreenCapture::saveImage(*ScreenCapture::renderPNG(*host, Rect(50, 0, 150, 40)), Size{150, 40}, images);
    ASSERT_EQ(images.size(), 3U);

    const auto url = captures() / "stretched.PDF";
    ScreenCapture::writePDF(images, url);
    const auto page = readPdf(url);
    EXPECT_DOUBLE_EQ(page.width, 150);
    EXPECT_DOUBLE_EQ(page.height, 110);
    ASSERT_TRUE(page.pixels);
    // The red image at the bottom spans the whole width.
    EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(page.pixels.get(), 5, 90), captureRed, 0.05));
    EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(page.pixels.get(), 145, 90), captureRed, 0.05));
    // The green one right above it; the missing image's band stays empty at the top.
    EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(page.pixels.get(), 75, 50), captureGreen, 0.05));
    EXPECT_TRUE(testsupport::ui::sameColor(pixelAt(page.pixels.get(), 75, 15), Color{1, 1, 1}, 0.05));

    ScreenCapture::writePDF({}, captures() / "empty.PDF");
    EXPECT_FALSE(fs::exists(captures() / "empty.PDF"));
}

TEST(LogItemForBuilder, IsPostedAtOnceWithTheTextAsObject)
{
    std::vector<std::string> received;
    const auto observation = platform::NotificationCenter::defaultCenter().observe(
        "sendLogItemToQVB", {}, std::nullopt, [&](const platform::Notification& note) {
            const auto* text = note.object.get<std::string>();
            received.push_back(text ? *text : "<no text>");
            EXPECT_TRUE(note.userInfo.empty());
        });
    postLogItemForBuilder("item one");
    EXPECT_EQ(received, std::vector<std::string>{"item one"});
}
