#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/core/Result.h"
#include "viewengine/style/CssToken.h"

namespace vitrane::ui {

// Walks a text one user-perceived character (extended grapheme cluster) at a time.
class Lexer {
public:
    explicit Lexer(std::string input);
    virtual ~Lexer() = default;

    const std::string& input() const { return input_; }
    // Index of the current character among the text's characters.
    std::size_t currentIndex() const { return index_; }
    // The current character as UTF-8; absent at the end.
    const std::optional<std::string>& currentCharacter() const { return current_; }

    // Moves to the next character; does nothing at the end.
    virtual void advance();

private:
    std::string input_;
    std::vector<std::size_t> boundaries_; // byte offsets of the character starts, then the end
    std::size_t index_ = 0;
    std::optional<std::string> current_;
};

// The style-sheet lexer: a state machine driven by the kind of the token it produced last.
class CssLexer : public Lexer {
public:
    struct WrongInput {
        enum class Kind { invalidCharacter, invalidNumber, invalidRGBValue };
        Kind kind = Kind::invalidCharacter;
        // The offending character, or the message of the number and colour cases.
        std::string payload;

        std::string description() const;
        bool operator==(const WrongInput&) const = default;
    };

    explicit CssLexer(std::string input);

    const std::optional<CSSToken>& currentToken() const { return currentToken_; }

    // The next token, or none at the end of the input.
    foundation::Result<std::optional<CSSToken>, WrongInput> nextToken();

private:
    foundation::Result<std::optional<CSSToken>, WrongInput> produce(CSSToken token);
    std::string readQuoted();
    foundation::Result<std::optional<CSSToken>, WrongInput> readNumber(const std::string& first);
    foundation::Result<std::optional<CSSToken>, WrongInput> readRGB();

    std::optional<CSSToken> currentToken_;
};

// A whole text read as a decimal number with the C locale's rules; none for anything else,
// leading blanks, or a number too large for a double.
std::optional<double> cssNumber(const std::string& text);

} // namespace vitrane::ui
