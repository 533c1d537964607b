#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/core/Result.h"
#include "platform/ui/graphics/Color.h"
#include "viewengine/style/CssLexer.h"
#include "viewengine/style/WhiteSpaceProperty.h"

namespace vitrane::ui {

// A quoted name followed by a number.
struct CSSFontRecord {
    std::string name;
    double size = 0;
    bool operator==(const CSSFontRecord&) const = default;
};
// Two numbers.
struct CSSDoublePair {
    double double1 = 0;
    double double2 = 0;
    bool operator==(const CSSDoublePair&) const = default;
};
// "RGB(r, g, b, a)" as written: components 0...255, alpha 0...1.
struct CSSRGBValue {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const CSSRGBValue&) const = default;
};

using CSSValue = std::variant<std::string, CSSFontRecord, double, CSSDoublePair, CSSRGBValue>;
using CSSPropertyMap = std::map<std::string, CSSValue>;
using ParsedStyleSheet = std::map<std::string, CSSPropertyMap>;

struct CSSParsingError {
    enum class Kind { tokenNotFound, selectorNotFound, valueNotFound, unexpectedType };
    Kind kind = Kind::tokenNotFound;
    std::string message;

    std::string description() const;
    bool operator==(const CSSParsingError&) const = default;
};

// Why a sheet did not load: the file could not be read, or the lexer or the parser rejected it.
struct StyleSheetError {
    std::variant<std::string, CssLexer::WrongInput, CSSParsingError> error; // string: a read error
    std::string description() const;
    bool operator==(const StyleSheetError&) const = default;
};

// Recursive descent over a window of six look-ahead tokens; reads the whole sheet or fails.
class CssParser {
public:
    // Fills the look-ahead window; a lexer error among the first six tokens fails.
    static foundation::Result<CssParser, StyleSheetError> make(CssLexer lexer);

    foundation::Result<ParsedStyleSheet, StyleSheetError> parse();

private:
    explicit CssParser(CssLexer lexer);
    struct Failure {
        StyleSheetError error;
    };
    const std::optional<CSSToken>& la(std::size_t n) const { return lookAheads_[(index_ + n - 1) % k]; }
    void consume();
    CSSToken match(const CSSToken& expected);
    void parseProperties(const std::string& selector);
    void parseProperty(const std::string& selector);
    [[noreturn]] static void fail(CSSParsingError::Kind kind, std::string message);

    static constexpr std::size_t k = 6;
    CssLexer lexer_;
    std::optional<CSSToken> lookAheads_[k];
    std::size_t index_ = 0;
    ParsedStyleSheet outputDic_;
    std::vector<CSSToken> consumedToken_;
};

struct CSSFontDescriptor {
    double defaultFontSize = 17;
    std::string fontName;
    std::optional<double> size;
    bool operator==(const CSSFontDescriptor&) const = default;
};

// One parsed style sheet with typed questions about it; not changed after it is made.
class StyleSheetStore {
public:
    // A package's sheet is a few kilobytes; a larger one is refused before it is lexed (a file:
    // before it is read).
    static constexpr std::size_t maximumSheetBytes = 4 * 1024 * 1024;

    static foundation::Result<StyleSheetStore, StyleSheetError> fromFile(const std::filesystem::path& path);
    static foundation::Result<StyleSheetStore, StyleSheetError> fromText(const std::string& text);
    static foundation::Result<ParsedStyleSheet, StyleSheetError> parse(const std::string& text);

    const ParsedStyleSheet& parsedCss() const { return parsedCss_; }
    std::vector<std::string> selectors() const;

    std::optional<std::int64_t> intValue(const std::string& selector, const std::string& property) const;
    std::optional<double> cgFloatValue(const std::string& selector, const std::string& property) const;
    std::optional<double> doubleValue(const std::string& selector, const std::string& property) const;
    std::optional<std::string> stringValue(const std::string& selector, const std::string& property) const;
    std::optional<std::pair<double, double>> doublePair(const std::string& selector, const std::string& property) const;
    std::optional<platform::ui::Color> color(const std::string& selector, const std::string& property) const;
    std::optional<CSSFontDescriptor> font(
        const std::string& selector, const std::string& property, double defaultSize) const;
    std::optional<WhiteSpaceProperty> whiteSpace(const std::string& selector, const std::string& property) const;

private:
    const CSSValue* value(const std::string& selector, const std::string& property) const;
    ParsedStyleSheet parsedCss_;
};

} // namespace vitrane::ui
