#include "viewengine/graphics/QRCodeModel.h"

#include <utility>

#include "viewengine/properties/ColorInfo.h"

namespace vitrane::ui {

namespace {

platform::ui::Color orHex(
    const std::optional<platform::ui::Color>& given, std::string_view hex, const platform::ui::Color& fallback)
{
    if (given) {
        return *given;
    }
    return hexColor(hex).value_or(fallback);
}

} // namespace

QRCodeModel::QRCodeModel(std::string_view text, QRCorrectionLevel correctionLevel, QRPatternStyle patternStyle,
    std::optional<platform::ui::Color> patternColor, std::optional<platform::ui::Color> borderColor, bool embedSymbol,
    std::string symbolName, std::optional<platform::ui::Color> symbolColor,
    std::optional<platform::ui::Color> backgroundColor, double symbolStrokeRadius, double symbolScale,
    double borderWidth, double borderCornerRadius, double padding, std::optional<double> frameSize)
    : qr(encodeQRCode(text, correctionLevel))
    , patternStyle(patternStyle)
    , patternColor(orHex(patternColor, "999999", platform::ui::Color::black()))
    , borderColor(orHex(borderColor, "178BCC", platform::ui::Color::black()))
    , embedSymbol(embedSymbol)
    , symbolName(std::move(symbolName))
    , symbolColor(orHex(symbolColor, "178BCC", platform::ui::Color::black()))
    , backgroundColor(orHex(backgroundColor, "FFFFFF", platform::ui::Color::white()))
    , symbolStrokeRadius(symbolStrokeRadius)
    , symbolScale(symbolScale)
    , borderWidth(borderWidth)
    , borderCornerRadius(borderCornerRadius)
    , padding(padding)
    , frameSize(frameSize)
    , id(foundation::UUID::random())
{
}

} // namespace vitrane::ui
