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

    static CSSToken selector(std::string text) { return {Kind::selector, std::move(text)}; }
    static CSSToken key(std::string text) { return {Kind::key, std::move(text)}; }
    static CSSToken stringValue(std::string text) { return {Kind::stringValue, std::move(text)}; }
    static CSSToken doubleValue(double value) { return {Kind::doubleValue, {}, value}; }
    static CSSToken rgbValue(double r, double g, double b, double a) { return {Kind::rgbValue, {}, 0, r, g, b, a}; }
    static CSSToken fontValue(std::string name, double size) { return {Kind::fontValue, std::move(name), size}; }
    static CSSToken punctuation(Kind kind) { return {kind}; }

    // A text, number, colour or font value: what may follow ":" or another value.
    bool isValue() const;
    std::string description() const;
    std::string typeName() const;

    bool operator==(const CSSToken&) const = default;
};

// The shortest text that reads back to the number; whole numbers keep one decimal ("17.0").
std::string cssNumberText(double value);

} // namespace vitrane::ui
