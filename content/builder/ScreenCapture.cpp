#include "content/builder/ScreenCapture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <cairo-pdf.h>
#include <cairo.h>

#include "content/builder/Workspace.h"
#include "foundation/utilities/UUID.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/support/AtomicFile.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/render/Painter.h"
#include "platform/ui/runtime/MainThread.h"
#include "viewengine/engine/SystemEvent.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::core {

namespace fs = std::filesystem;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::ScrollViewHandle;
using platform::ui::Size;
using platform::ui::ViewHost;

namespace {

// Cairo's largest image side.
constexpr double largestSide = 32767;
// The steps of a full-page capture are this far apart.
constexpr double pageDelay = 1.0;

fs::path newCaptureFile(std::string_view extension)
{
    return Workspace::shared().screenCaptureURL()
        / (foundation::UUID::random().uuidString() + "." + std::string(extension));
}

void captureImage(ViewHost& view, Rect rect, CapturedImageList& images)
{
    if (const auto png = ScreenCapture::renderPNG(view, rect))
        ScreenCapture::saveImage(*png, rect.size, images);
}

void finish(const std::shared_ptr<ViewHost>& view, ScreenCaptureOption option, const CapturedImageList& images)
{
    const auto url = newCaptureFile("PDF");
    ScreenCapture::writePDF(images, url);
    platform::NotificationCenter::defaultCenter().post(ui::CompositeSettings::didCaptureImagesNotification(),
        platform::AnyObject::value(ScreenCaptureResponse{ScreenCaptureRequest{view, option}, url}));
}

// What every step of one full-page capture holds until it has run.
struct FullPageCapture {
    std::shared_ptr<ViewHost> view;
    ScreenCaptureOption option;
    Rect rect;
    ScrollViewHandle scrollView;
    std::shared_ptr<CapturedImageList> images;
};

void scheduleNextPage(const std::shared_ptr<const FullPageCapture>& capture);

// Scrolls one visible height on and schedules the next page, or ends the capture: with the
// document when the content ends, silently when the scroll view has gone.
void scrollOrFinish(const std::shared_ptr<const FullPageCapture>& capture, bool& ended)
{
    ViewHost& view = *capture->view;
    const auto visible = view.scrollView(capture->scrollView);
    if (!visible) {
        ended = true;
        return;
    }
    const double bottom = visible->contentOffset.y + visible->frame.height();
    if (visible->contentSize.height > bottom) {
        view.setContentOffset(capture->scrollView, Point{visible->contentOffset.x, bottom});
        const auto scrolled = view.scrollView(capture->scrollView);
        // A view that does not move down (it does not scroll vertically) would be taken again
        // and again for ever: its content has no further page.
        if (scrolled && scrolled->contentOffset.y > visible->contentOffset.y) {
            scheduleNextPage(capture);
            return;
        }
    }
    ended = true;
    finish(capture->view, capture->option, *capture->images);
}

void capturePage(const FullPageCapture& capture, bool ended)
{
    if (!ended)
        captureImage(*capture.view, capture.rect, *capture.images);
}

// Two items with the same delay: the scroll step, then the image taken after it.
void scheduleNextPage(const std::shared_ptr<const FullPageCapture>& capture)
{
    auto ended = std::make_shared<bool>(false);
    const auto main = platform::DispatchQueue::main();
    main.asyncAfter(pageDelay, [capture, ended] { scrollOrFinish(capture, *ended); });
    main.asyncAfter(pageDelay, [capture, ended] { capturePage(*capture, *ended); });
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;

} // namespace

void ScreenCapture::capture(std::shared_ptr<ViewHost> view, ScreenCaptureOption option, Rect rect)
{
    platform::ui::requireMainThread("ScreenCapture");
    if (!view)
        return;
    view->update();
    auto images = std::make_shared<CapturedImageList>();
    const auto scrollViews = option == ScreenCaptureOption::fullPage ? collectScrollViews(*view)
                                                                     : std::vector<platform::ui::ScrollViewState>{};
    if (!scrollViews.empty()) {
        const auto scrollView = scrollViews.back().handle;
        view->setContentOffset(scrollView, Point{0, 0});
        captureImage(*view, rect, *images);
        scheduleNextPage(std::make_shared<const FullPageCapture>(
            FullPageCapture{std::move(view), option, rect, scrollView, std::move(images)}));
        return;
    }
    captureImage(*view, rect, *images);
    finish(view, option, *images);
}

std::optional<std::vector<std::uint8_t>> ScreenCapture::renderPNG(ViewHost& view, Rect rect)
{
    const double values[] = {rect.minX(), rect.minY(), rect.width(), rect.height()};
    if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); })
        || rect.width() <= 0 || rect.height() <= 0 || rect.width() > largestSide || rect.height() > largestSide)
        return std::nullopt;
    view.update();
    const Surface surface(cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(rect.width())), static_cast<int>(std::ceil(rect.height()))));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    {
        const Context context(cairo_create(surface.get()));
        // A window shows white where its content draws nothing.
        cairo_set_source_rgb(context.get(), 1, 1, 1);
        cairo_paint(context.get());
        cairo_translate(context.get(), -rect.minX(), -rect.minY());
        platform::ui::Painter::paint(view.displayList(), context.get());
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
            return std::nullopt;
    }
    cairo_surface_flush(surface.get());
    std::vector<std::uint8_t> png;
    if (cairo_surface_write_to_png_stream(surface.get(), appendBytes, &png) != CAIRO_STATUS_SUCCESS || png.empty())
        return std::nullopt;
    return png;
}

void ScreenCapture::saveImage(const std::vector<std::uint8_t>& png, Size size, CapturedImageList& list)
{
    const auto url = newCaptureFile("PNG");
    const auto error
        = platform::writeFileAtomically(url, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    if (error) {
        ui::SystemEventManager::shared()->send(
            ui::SystemEventType::error, "Error saving image from ImageCapture: " + error.message());
        return;
    }
    list.push_back(CapturedImageDescriptor{url, size});
}

std::vector<platform::ui::ScrollViewState> ScreenCapture::collectScrollViews(const ViewHost& view)
{
    return view.scrollViews();
}

void ScreenCapture::writePDF(const CapturedImageList& images, const fs::path& url)
{
    if (images.empty())
        return;
    double width = 0;
    double height = 0;
    for (const auto& image : images) {
        width = std::max(width, image.imageSize.width);
        height += image.imageSize.height;
    }
    const Surface document(cairo_pdf_surface_create(url.c_str(), width, height));
    if (cairo_surface_status(document.get()) != CAIRO_STATUS_SUCCESS)
        return;
    const Context context(cairo_create(document.get()));
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
        return;
    // The page grows upwards: the first image at the bottom, each next one above it.
    double y = 0;
    for (const auto& image : images) {
        const Surface picture(cairo_image_surface_create_from_png(image.imageURL.c_str()));
        if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS)
            continue;
        const double band = image.imageSize.height;
        const int pixelsWide = cairo_image_surface_get_width(picture.get());
        const int pixelsHigh = cairo_image_surface_get_height(picture.get());
        if (pixelsWide > 0 && pixelsHigh > 0 && width > 0 && band > 0) {
            cairo_save(context.get());
            cairo_rectangle(context.get(), 0, height - y - band, width, band);
            cairo_clip(context.get());
            cairo_translate(context.get(), 0, height - y - band);
            cairo_scale(context.get(), width / pixelsWide, band / pixelsHigh);
            cairo_set_source_surface(context.get(), picture.get(), 0, 0);
            cairo_paint(context.get());
            cairo_restore(context.get());
        }
        y += band;
    }
    cairo_show_page(context.get());
    cairo_surface_finish(document.get());
}

} // namespace vitrane::core
