#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/coding/RawValues.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {
class ViewHost;
struct ScrollViewState;
} // namespace platform::ui

namespace vitrane::core {

// What a capture takes: one image of the rectangle, or one image per visible height of the
// content of a scroll view inside the view.
enum class ScreenCaptureOption { screen, fullPage };
constexpr auto rawValues(ScreenCaptureOption)
{
    return foundation::rawValueTable<ScreenCaptureOption>(
        {{ScreenCaptureOption::screen, "Screen"}, {ScreenCaptureOption::fullPage, "Full Page"}});
}

struct ScreenCaptureRequest {
    // A window's content; kept alive by the request.
    std::shared_ptr<platform::ui::ViewHost> captureView;
    ScreenCaptureOption captureOption = ScreenCaptureOption::screen;
};

// The object of the "CompositeSettings.didCaptureImages" notification.
struct ScreenCaptureResponse {
    ScreenCaptureRequest request;
    // Named even when the document could not be written.
    std::filesystem::path pdfURL;
};

struct CapturedImageDescriptor {
    std::filesystem::path imageURL;
    // The captured rectangle's size, at which the image goes into the document.
    platform::ui::Size imageSize;
};

// The images of one capture, shared by its steps; only appended to.
using CapturedImageList = std::vector<CapturedImageDescriptor>;

// Turns what a view shows into PNG files and one single-page PDF in the shared workspace's
// "screenCapture" folder (which is not made here), for the builder's export. Main thread only.
//
// "Full Page" scrolls the last scroll view met in a pre-order walk of the view to its top, then
// takes an image every second (main queue, platform clock), each after scrolling one visible
// height further, until the content ends; the document follows a second after the last image.
// Files are named "<UPPER-UUID>.PNG" and "<UPPER-UUID>.PDF".
class ScreenCapture {
public:
    // Starts a capture of `rect` (the view's coordinates). The result is the notification
    // "CompositeSettings.didCaptureImages" on the default centre, object a ScreenCaptureResponse;
    // at once for "Screen" and for a view without a scroll view.
    static void capture(
        std::shared_ptr<platform::ui::ViewHost> view, ScreenCaptureOption option, platform::ui::Rect rect);

    // The PNG of the rectangle as the view draws it now (on white); none for an empty or
    // unpaintable rectangle.
    static std::optional<std::vector<std::uint8_t>> renderPNG(platform::ui::ViewHost& view, platform::ui::Rect rect);
    // Writes a new image file and appends its descriptor; a failed write is sent as an error
    // system event and leaves the list as it was.
    static void saveImage(const std::vector<std::uint8_t>& png, platform::ui::Size size, CapturedImageList& list);
    // The scroll views below the view, each before those inside it.
    static std::vector<platform::ui::ScrollViewState> collectScrollViews(const platform::ui::ViewHost& view);
    // One page of (widest width, sum of heights) points, the first image at the bottom and each
    // stretched to the page's width. Images that do not load are left out (the next one moves
    // down); nothing is written for an empty list or a file that cannot be made.
    static void writePDF(const CapturedImageList& images, const std::filesystem::path& url);
};

} // namespace vitrane::core
