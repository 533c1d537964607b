#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/graphics/Color.h"

namespace platform::ui {

// Pixels drawn by the painter (32-bit ARGB). Copies share the pixels.
class Bitmap {
public:
    struct Impl;

    Bitmap();
    Bitmap(int width, int height);
    explicit Bitmap(std::shared_ptr<Impl> impl);

    int width() const;
    int height() const;
    bool isEmpty() const;

    // The colour at a pixel (straight alpha); transparent outside the bitmap.
    Color pixel(int x, int y) const;

    // PNG encoding; false (and nothing written) when the file cannot be written.
    bool writePng(const std::string& path) const;
    std::vector<std::uint8_t> pngData() const;

    const std::shared_ptr<Impl>& impl() const { return impl_; }

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace platform::ui
