#pragma once

// A window's or a screen's pixels, and how they are compared with the page the program shows: the
// page built and rendered headless here, at the window's size, read at points inside the frames of
// its named views.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/program/tests/HeadlessPage.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "testsupport/ui/UiTestSupport.h"

namespace programtests {

using platform::ui::Color;
using platform::ui::Rect;
namespace fs = std::filesystem;

// Pixels as the display server holds them: a window's, or a whole screen's.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<Color> pixels;

    bool empty() const { return pixels.empty(); }
    Color pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return Color(0, 0, 0, 0);
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    friend bool operator==(const Capture& a, const Capture& b)
    {
        if (a.width != b.width || a.height != b.height)
            return false;
        for (std::size_t i = 0; i < a.pixels.size(); ++i)
            if (!testsupport::ui::sameColor(a.pixels[i], b.pixels[i], 0))
                return false;
        return true;
    }
};

// A PNG file's pixels (a compositor's screenshot); empty when it cannot be read.
inline Capture readPngCapture(const std::string& file)
{
    Capture capture;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        capture.width = cairo_image_surface_get_width(surface);
        capture.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        capture.pixels.reserve(static_cast<std::size_t>(capture.width) * capture.height);
        for (int y = 0; y < capture.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            // A screen is opaque: the colour channels are what it shows.
            for (int x = 0; x < capture.width; ++x)
                capture.pixels.emplace_back(
                    ((row[x] >> 16) & 0xff) / 255.0, ((row[x] >> 8) & 0xff) / 255.0, (row[x] & 0xff) / 255.0, 1.0);
        }
    }
    cairo_surface_destroy(surface);
    return capture;
}

// A point the window is compared at: inside the frame of a view the page names, where the
// headless page paints opaquely, and the colour it paints there.
struct ComparedPoint {
    std::string view;
    int x = 0;
    int y = 0;
    Color colour;
};

// A 5 x 5 grid of points inside the frame of each view the page names (of those in `views`, when
// given).
inline std::vector<ComparedPoint> comparedPoints(const HeadlessPage& page, const std::vector<std::string>& views = {})
{
    const platform::ui::Bitmap headless = page.host->render(1, std::nullopt);
    std::vector<ComparedPoint> points;
    for (const auto& [name, frame] : page.namedFrames()) {
        // Named frames are the views' identifiers in quotes.
        if (!views.empty() && std::ranges::find(views, name.substr(1, name.size() - 2)) == views.end())
            continue;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column) {
                const int x = static_cast<int>(frame.minX() + (column + 0.5) * frame.width() / 5);
                const int y = static_cast<int>(frame.minY() + (row + 0.5) * frame.height() / 5);
                if (const Color colour = headless.pixel(x, y); colour.a >= 0.999)
                    points.push_back({name, x, y, colour});
            }
    }
    return points;
}

// The compared points where the window differs from the headless page.
inline std::vector<std::string> differences(
    const Capture& window, const HeadlessPage& page, const std::vector<std::string>& views = {})
{
    std::vector<std::string> found;
    for (const auto& point : comparedPoints(page, views))
        if (!testsupport::ui::sameColor(window.pixel(point.x, point.y), point.colour, 0.03))
            found.push_back(point.view + " (" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")");
    return found;
}

// Whether the two captures differ anywhere inside the frame.
inline bool changedWithin(const Capture& before, const Capture& after, const Rect& frame)
{
    for (int y = static_cast<int>(frame.minY()); y < static_cast<int>(frame.maxY()); ++y)
        for (int x = static_cast<int>(frame.minX()); x < static_cast<int>(frame.maxX()); ++x)
            if (!testsupport::ui::sameColor(before.pixel(x, y), after.pixel(x, y), 0.03))
                return true;
    return false;
}

// How many pixels of the capture inside `area` have about this colour.
inline int pixelsLike(const Capture& shot, const Rect& area, Color colour, double tolerance = 0.05)
{
    int count = 0;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
        for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
            count += testsupport::ui::sameColor(shot.pixel(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

// Where on a screen the page shows: the top-left corner of the page (which may lie off the screen,
// a window smaller than its page showing a part of it) at which most of the page's compared
// points that fall on the screen hold their colours, at least half of them on it. None when no
// corner matches nine points in ten.
inline std::optional<platform::ui::Point> locatePage(const Capture& screen, const HeadlessPage& page)
{
    const auto points = comparedPoints(page);
    const int width = static_cast<int>(page.host->size().width);
    const int height = static_cast<int>(page.host->size().height);
    if (points.empty())
        return std::nullopt;
    std::size_t best = 0;
    std::optional<platform::ui::Point> corner;
    for (int top = -height / 2; top + height / 2 <= screen.height; ++top)
        for (int left = -width / 2; left + width / 2 <= screen.width; ++left) {
            std::size_t onScreen = 0, matching = 0, missed = 0;
            for (const auto& point : points) {
                const int x = left + point.x, y = top + point.y;
                if (x < 0 || y < 0 || x >= screen.width || y >= screen.height)
                    continue;
                ++onScreen;
                if (testsupport::ui::sameColor(screen.pixel(x, y), point.colour, 0.03))
                    ++matching;
                // More than a tenth missed: not here.
                else if (++missed * 10 > points.size())
                    break;
            }
            if (onScreen * 2 >= points.size() && missed * 10 <= onScreen && matching > best) {
                best = matching;
                corner = platform::ui::Point{static_cast<double>(left), static_cast<double>(top)};
            }
        }
    return corner;
}

// The compared points that fall on the screen with the page's corner there, where the screen
// differs from the page.
inline std::vector<std::string> differencesOnScreen(
    const Capture& screen, const HeadlessPage& page, platform::ui::Point corner)
{
    std::vector<std::string> found;
    for (const auto& point : comparedPoints(page)) {
        const int x = static_cast<int>(corner.x) + point.x, y = static_cast<int>(corner.y) + point.y;
        if (x < 0 || y < 0 || x >= screen.width || y >= screen.height)
            continue;
        if (!testsupport::ui::sameColor(screen.pixel(x, y), point.colour, 0.03))
            found.push_back(point.view + " (" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")");
    }
    return found;
}

// Keeps the capture as a PNG picture in the test's "pictures" folder (beside the test program's
// working folder, or where VITRANE_TEST_PICTURES names) for a person to look at; its path.
inline std::string keepPicture(const Capture& shot, const std::string& name)
{
    const char* named = std::getenv("VITRANE_TEST_PICTURES");
    const fs::path folder = named && *named ? fs::path(named) : fs::current_path() / "pictures";
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path file = folder / (name + ".png");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, shot.width, shot.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto byte
        = [](double value) { return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    for (int y = 0; y < shot.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < shot.width; ++x) {
            const Color c = shot.pixel(x, y);
            row[x] = (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
        }
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written ? file.string() : std::string();
}

} // namespace programtests
