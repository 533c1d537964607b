#include "viewengine/style/CssToken.h"

#include <charconv>
#include <cmath>

namespace vitrane::ui {

bool CSSToken::isValue() const
{
    return kind == Kind::stringValue || kind == Kind::doubleValue || kind == Kind::rgbValue || kind == Kind::fontValue;
}

std::string cssNumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

std::string CSSToken::description() const
{
    switch (kind) {
    case Kind::selector:
    case Kind::key:
    case Kind::stringValue:
        return std::string(text);
    case Kind::doubleValue:
        return cssNumberText(number);
    case Kind::rgbValue:
        return "RGB(" + cssNumberText(r) + "," + cssNumberText(g) + "," + cssNumberText(b) + "," + cssNumberText(a)
            + ")";
    case Kind::fontValue:
        return "Font:" + std::string(text) + " size:" + cssNumberText(number);
    case Kind::leftBrace:
        return "{";
    case Kind::rightBrace:
        return "}";
    case Kind::colon:
        return ":";
    case Kind::semicolon:
        return ";";
    }
    return {};
}

std::string CSSToken::typeName() const
{
    switch (kind) {
    case Kind::selector:
        return "SelectorType";
    case Kind::key:
        return "KeyType";
    case Kind::stringValue:
        return "StringValueType";
    case Kind::doubleValue:
        return "DoubleValueType";
    case Kind::rgbValue:
        return "RGBValueType";
    case Kind::fontValue:
        return "FontValueType";
    default:
        return description();
    }
}

} // namespace vitrane::ui
