#pragma once

#include <string>
#include <string_view>

namespace vitrane::ui {

// One token of the style-sheet language. Kinds compare by `typeName()`; the payload fields a kind
// does not use stay empty. The text views the lexer's input (no copy per token).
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
    std::string_view text; // selector, key, stringValue, fontValue (font name)
    double number = 0; // doubleValue, fontValue (size)
    double r = 0, g = 0, b = 0, a = 1; // rgbValue

    static CSSToken selector(std::string_view text) { return make(Kind::selector, text); }
    static CSSToken key(std::string_view text) { return make(Kind::key, text); }
    static CSSToken stringValue(std::string_view text) { return make(Kind::stringValue, text); }
    static CSSToken doubleValue(double value) { return make(Kind::doubleValue, {}, value); }
    static CSSToken rgbValue(double r, double g, double b, double a)
    {
        CSSToken token = make(Kind::rgbValue);
        token.r = r, token.g = g, token.b = b, token.a = a;
        return token;
    }
    static CSSToken fontValue(std::string_view name, double size) { return make(Kind::fontValue, name, size); }
    static CSSToken punctuation(Kind kind) { return make(kind); }
    static CSSToken make(Kind kind, std::string_view text = {}, double number = 0)
    {
        CSSToken token;
        token.kind = kind;
        token.text = text;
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
