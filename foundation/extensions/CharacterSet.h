#pragma once

#include <functional>
#include <string_view>

namespace foundation {

// A set of Unicode scalar values, tested one scalar at a time.
class CharacterSet {
public:
    explicit CharacterSet(std::function<bool(char32_t)> contains)
        : contains_(std::move(contains))
    {
    }

    // Space separators and tab.
    static CharacterSet whitespaces();
    // U+000A to U+000D, U+0085, U+2028 and U+2029.
    static CharacterSet newlines();
    static CharacterSet whitespacesAndNewlines();
    // Letters, marks and numbers (general categories L*, M*, N*).
    static CharacterSet alphanumerics();
    static CharacterSet decimalDigits();
    // The scalars of the given UTF-8 text.
    static CharacterSet characters(std::string_view scalars);

    bool contains(char32_t scalar) const { return contains_(scalar); }

private:
    std::function<bool(char32_t)> contains_;
};

} // namespace foundation
