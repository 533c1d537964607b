#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/core/Result.h"
#include "viewengine/style/CssToken.h"

namespace vitrane::ui {

// Walks a text one user-perceived character (extended grapheme cluster) at a time, in one pass:
// characters are views of the text, found as they are reached (ASCII without a break iterator).
// The lexer views the text it is given, which must outlive it and everything it returns.
class Lexer {
public:
    explicit Lexer(std::string_view input);
    virtual ~Lexer();
    Lexer(Lexer&&) noexcept;
    Lexer& operator=(Lexer&&) noexcept;

    std::string_view input() const { return input_; }
    // Index of the current character among the text's characters.
    std::size_t currentIndex() const { return index_; }
    // The current character as UTF-8; absent at the end.
    std::optional<std::string_view> currentCharacter() const
    {
        if (start_ >= input_.size())
            return std::nullopt;
        return input_.substr(start_, end_ - start_);
    }
    // Byte offset of the current character (the text's size at the end).
    std::size_t position() const { return start_; }

    // Moves to the next character; does nothing at the end.
    virtual void advance();

private:
    struct Breaks;
    std::size_t boundaryAfter(std::size_t offset);

    std::string_view input_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::size_t index_ = 0;
    // Made on the first character that is not plain ASCII.
    std::unique_ptr<Breaks> breaks_;
};

// The style-sheet lexer: a state machine driven by the kind of the token it produced last.
// Token texts are views of the input.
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

    explicit CssLexer(std::string_view input);

    const std::optional<CSSToken>& currentToken() const { return currentToken_; }

    // The next token, or none at the end of the input.
    foundation::Result<std::optional<CSSToken>, WrongInput> nextToken();

private:
    foundation::Result<std::optional<CSSToken>, WrongInput> produce(CSSToken token);
    std::string_view readQuoted();
    foundation::Result<std::optional<CSSToken>, WrongInput> readNumber();
    foundation::Result<std::optional<CSSToken>, WrongInput> readRGB();

    std::optional<CSSToken> currentToken_;
};

// A whole text read as a decimal number with the C locale's rules; none for anything else,
// leading blanks, or a number too large for a double.
std::optional<double> cssNumber(std::string_view text);

} // namespace vitrane::ui
