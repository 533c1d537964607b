#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vitrane::ui {

// The error-correction levels of a QR code, handed to the encoder as L, M, Q and H.
enum class QRCorrectionLevel : std::uint8_t { low, medium, quartile, high };

// An encoded QR code: its size n (modules per side) and which modules are dark. Our own value so
// that no encoder type reaches the views.
class QRCodeMatrix {
public:
    QRCodeMatrix(int size, int version, QRCorrectionLevel level, std::vector<std::uint8_t> dark);

    int size() const { return size_; }
    int version() const { return version_; }
    // The level actually used, which may be above the one asked for (see encodeQRCode).
    QRCorrectionLevel level() const { return level_; }
    // Column x, row y; false outside the matrix.
    bool isDark(int x, int y) const;

    bool operator==(const QRCodeMatrix&) const = default;

private:
    int size_;
    int version_;
    QRCorrectionLevel level_;
    std::vector<std::uint8_t> dark_;
};

// Encodes a text as 8-bit data (the encoder choosing the segments, case kept) in the smallest
// version 1 ... 40 that holds it at `level`, with the encoder's own mask. When that version has room
// the level is raised to the highest that still fits in the same version, so a short text gets the
// strongest correction for free. None when the text does not fit in version 40.
std::optional<QRCodeMatrix> encodeQRCode(std::string_view text, QRCorrectionLevel level);

} // namespace vitrane::ui
