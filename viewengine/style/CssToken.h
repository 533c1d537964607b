#pragma once

#include <string>

namespace vitrane::ui {

// One token of the style-sheet language. Kinds compare by `typeName()`; the payload fields a kind
// does not use stay empty.
struct CSSToken {
    enum class Kind {
        selector,
        key,
        stringValue,
        doubleValue,
        rgbValue,
        fontValue,
        leftBrace,
        rightBrace,
        colon,
        semicolon
    };

    Kind kind = Kind::selector;
    std::string text; // selector, key, stringValue, fontValue (font name)
    double number = 0; // doubleValue, fontValue (size)
    double r = 0, g = 0, b = 0, a = 1; // rgbValue

    static CSSToken selector(std::string text) { return make(Kind::selector, std::move(text)); }
    static CSSToken key(std::string text) { return make(Kind::key, std::move(text)); }
    static CSSToken stringValue(std::string text) { return make(Kind::stringValue, std::move(text)); }
    static CSSToken doubleValue(double value) { return make(Kind::doubleValue, {}, value); }
    static CSSToken rgbValue(double r, double g, double b, double a)
    {
        CSSToken token = make(Kind::rgbValue);
        token.r = r, token.g = g, token.b = b, token.a = a;
        return token;
    }
    static CSSToken fontValue(std::string name, double size) { return make(Kind::fontValue, std::move(name), size); }
    static CSSToken punctuation(Kind kind) { return make(kind); }
    static CSSToken make(Kind kind, std::string text = {}, double number = 0)
    {
        CSSToken token;
        token.kind = kind;
        token.text = std::move(text);
        token.number = number;
        return token;
    }

    // A text, number, colour or font value: what may follow ":" or another value.
    bool isValue() const;
    std::string description() const;
    std::string typeName() const;

    bool operator==(const CSSToken&) const = default;
};

// The shortest text that reads back to the number; whole numbers keep one decimal ("17.0").
std::string cssNumberText(double value);

} // namespace vitrane::ui
