#include "viewengine/graphics/QRCodeEncoder.h"

#include <qrencode.h>

#include <memory>
#include <string>
#include <utility>

namespace vitrane::ui {

namespace {

struct QRcodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
using EncodedCode = std::unique_ptr<QRcode, QRcodeDeleter>;

QRecLevel libraryLevel(QRCorrectionLevel level)
{
    switch (level) {
    case QRCorrectionLevel::low:
        return QR_ECLEVEL_L;
    case QRCorrectionLevel::medium:
        return QR_ECLEVEL_M;
    case QRCorrectionLevel::quartile:
        return QR_ECLEVEL_Q;
    case QRCorrectionLevel::high:
        return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_L;
}

// `version` 0 lets the encoder take the smallest that fits; a given version is only a minimum.
EncodedCode encode(const std::string& text, int version, QRCorrectionLevel level)
{
    // 8-bit as the hint: the encoder still picks numeric and alphanumeric runs where they are shorter.
    return EncodedCode(QRcode_encodeString(text.c_str(), version, libraryLevel(level), QR_MODE_8, 1));
}

} // namespace

QRCodeMatrix::QRCodeMatrix(int size, int version, QRCorrectionLevel level, std::vector<std::uint8_t> dark)
    : size_(size)
    , version_(version)
    , level_(level)
    , dark_(std::move(dark))
{
}

bool QRCodeMatrix::isDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= size_ || y >= size_) {
        return false;
    }
    return dark_[static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) + static_cast<std::size_t>(x)] != 0;
}

std::optional<QRCodeMatrix> encodeQRCode(std::string_view text, QRCorrectionLevel level)
{
    // The encoder reads a C string: a text with a NUL in it would be cut short silently.
    if (text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string input(text);
    EncodedCode code = encode(input, 0, level);
    if (!code) {
        return std::nullopt;
    }
    QRCorrectionLevel used = level;
    for (int next = static_cast<int>(level) + 1; next <= static_cast<int>(QRCorrectionLevel::high); ++next) {
        const auto candidate = static_cast<QRCorrectionLevel>(next);
        EncodedCode stronger = encode(input, code->version, candidate);
        // The encoder grows the version when the text does not fit; only the same version counts.
        if (!stronger || stronger->version != code->version) {
            break;
        }
        code = std::move(stronger);
        used = candidate;
    }
    const int size = code->width;
    std::vector<std::uint8_t> dark(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < dark.size(); ++i) {
        dark[i] = code->data[i] & 1U;
    }
    return QRCodeMatrix(size, code->version, used, std::move(dark));
}

} // namespace vitrane::ui
