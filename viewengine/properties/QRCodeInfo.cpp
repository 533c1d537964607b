#include "viewengine/properties/QRCodeInfo.h"

#include <utility>

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

ColorInfo QRCodeInfo::hexColor(std::string hexValue)
{
    return ColorInfo("", 0, 0, 0, 1, std::move(hexValue), ColorSelection::hex);
}

std::size_t QRCodeInfo::hashValue() const
{
    return hashOf(style, borderColor, logoColor, dotColor, backgroundColor, embedSymbol, symbolName, symbolStrokeRadius,
        symbolScale, borderWidth, borderCornerRadius, padding, correctionLevel);
}

const foundation::coding::RecordCoding<QRCodeInfo>& QRCodeInfo::coding()
{
    using namespace foundation::coding;
    using Q = QRCodeInfo;
    static const RecordCoding<Q> table
        = RecordCoding<Q>(lenient("style", &Q::style), lenient("borderColor", &Q::borderColor),
            lenient("logoColor", &Q::logoColor), lenient("dotColor", &Q::dotColor),
            lenient("backgroundColor", &Q::backgroundColor), lenient("embedSymbol", &Q::embedSymbol),
            lenient("symbolName", &Q::symbolName), lenient("symbolStrokeRadius", &Q::symbolStrokeRadius),
            lenient("symbolScale", &Q::symbolScale), lenient("borderWidth", &Q::borderWidth),
            lenient("borderCornerRadius", &Q::borderCornerRadius), lenient("padding", &Q::padding),
            lenient("correctionLevel", &Q::correctionLevel))
              .afterDecoding([](Q& info, ObjectReader& reader) {
                  const std::pair<const char*, ColorInfo Q::*> hexKeys[]
                      = {{"borderColorHex", &Q::borderColor}, {"logoColorHex", &Q::logoColor},
                          {"dotColorHex", &Q::dotColor}, {"backgroundColorHex", &Q::backgroundColor}};
                  for (const auto& [key, color] : hexKeys) {
                      if (auto hex = reader.read<std::string>(key))
                          info.*color = hexColor(std::move(*hex));
                  }
              });
    return table;
}

} // namespace vitrane::ui
