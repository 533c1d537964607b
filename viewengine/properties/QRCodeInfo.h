#pragma once

#include <cstddef>
#include <string>

#include "foundation/coding/Codable.h"
#include "viewengine/properties/ColorInfo.h"

namespace vitrane::ui {

// How a QR-code node draws its code: module shape, colours, the embedded symbol, border, padding
// and the error-correction level it is generated at.
struct QRCodeInfo {
    // Coded as integers.
    enum class PatternStyle { dot, square };
    friend constexpr auto rawValues(PatternStyle)
    {
        return foundation::integerRawValueTable<PatternStyle>({{PatternStyle::dot, 0}, {PatternStyle::square, 1}});
    }
    // The four levels of the QR Code standard: L, M, Q and H.
    enum class CorrectionLevel { low, medium, quartile, high };
    friend constexpr auto rawValues(CorrectionLevel)
    {
        using C = CorrectionLevel;
        return foundation::integerRawValueTable<C>({{C::low, 0}, {C::medium, 1}, {C::quartile, 2}, {C::high, 3}});
    }

    // A colour given by its hexadecimal text alone.
    static ColorInfo hexColor(std::string hexValue);

    PatternStyle style = PatternStyle::dot;
    ColorInfo borderColor = hexColor("178BCC");
    ColorInfo logoColor = hexColor("178BCC");
    ColorInfo dotColor = hexColor("999999");
    ColorInfo backgroundColor = hexColor("FFFFFF");
    bool embedSymbol = true;
    std::string symbolName = "vastellogo";
    double symbolStrokeRadius = 8;
    double symbolScale = 0.3;
    double borderWidth = 8;
    double borderCornerRadius = 18;
    double padding = 8;
    CorrectionLevel correctionLevel = CorrectionLevel::high;

    bool operator==(const QRCodeInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key, written in full. A colour may also come as a hexadecimal text under its
    // name followed by "Hex" ("dotColorHex"); that key wins and is never written.
    static const foundation::coding::RecordCoding<QRCodeInfo>& coding();
};

} // namespace vitrane::ui
