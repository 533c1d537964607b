#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/utilities/UUID.h"
#include "platform/ui/graphics/Color.h"
#include "viewengine/graphics/QRCodeEncoder.h"

namespace vitrane::ui {

// The shape of the data modules and the rounding of the finder and alignment patterns.
enum class QRPatternStyle : std::uint8_t { square, dot };

// A text encoded as a QR code, with everything the code view needs to draw it. An immutable value;
// every model made gets a new id.
struct QRCodeModel {
    // Encodes `text` at `correctionLevel`; a text too long for any version leaves `qr` empty, and
    // the view then shows a warning instead of a code. Absent colours take the package defaults.
    QRCodeModel(std::string_view text, QRCorrectionLevel correctionLevel, QRPatternStyle patternStyle,
        std::optional<platform::ui::Color> patternColor, std::optional<platform::ui::Color> borderColor,
        bool embedSymbol, std::string symbolName, std::optional<platform::ui::Color> symbolColor,
        std::optional<platform::ui::Color> backgroundColor, double symbolStrokeRadius, double symbolScale,
        double borderWidth, double borderCornerRadius, double padding, std::optional<double> frameSize);

    std::optional<QRCodeMatrix> qr;
    QRPatternStyle patternStyle;
    platform::ui::Color patternColor;
    platform::ui::Color borderColor;
    bool embedSymbol;
    std::string symbolName;
    platform::ui::Color symbolColor;
    platform::ui::Color backgroundColor;
    // Width of the halo around the embedded symbol in steps; 0 or less draws neither fill nor halo.
    double symbolStrokeRadius;
    double symbolScale;
    double borderWidth;
    double borderCornerRadius;
    double padding;
    std::optional<double> frameSize;
    foundation::UUID id;
};

} // namespace vitrane::ui
