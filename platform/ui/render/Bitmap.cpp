#include "platform/ui/render/Bitmap.h"

#include "platform/ui/render/BitmapImpl.h"

namespace platform::ui {

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int width, int height)
    : impl_(std::make_shared<Impl>(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(0, width), std::max(0, height))))
{
}

Bitmap::Bitmap(std::shared_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

int Bitmap::width() const
{
    return impl_ ? cairo_image_surface_get_width(impl_->surface) : 0;
}
int Bitmap::height() const
{
    return impl_ ? cairo_image_surface_get_height(impl_->surface) : 0;
}
bool Bitmap::isEmpty() const
{
    return width() == 0 || height() == 0;
}

Color Bitmap::pixel(int x, int y) const
{
    if (!impl_ || x < 0 || y < 0 || x >= width() || y >= height()) {
        return Color::clear();
    }
    cairo_surface_flush(impl_->surface);
    const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    int stride = cairo_image_surface_get_stride(impl_->surface);
    std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4);
    double a = ((p >> 24) & 0xff) / 255.0;
    if (a == 0) {
        return Color::clear();
    }
    auto unpremultiply = [&](std::uint32_t c) { return std::min(1.0, (c & 0xff) / 255.0 / a); };
    return {unpremultiply(p >> 16), unpremultiply(p >> 8), unpremultiply(p), a};
}

bool Bitmap::writePng(const std::string& path) const
{
    if (!impl_) {
        return false;
    }
    return cairo_surface_write_to_png(impl_->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::vector<std::uint8_t> Bitmap::pngData() const
{
    std::vector<std::uint8_t> out;
    if (!impl_) {
        return out;
    }
    cairo_surface_write_to_png_stream(
        impl_->surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
            bytes->insert(bytes->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    return out;
}

} // namespace platform::ui
