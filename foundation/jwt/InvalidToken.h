#pragma once

#include <string>

namespace foundation {

// Why a token was refused.
class InvalidToken {
public:
    enum class Kind {
        decodeError,
        invalidAlgorithm,
        expiredSignature,
        immatureSignature,
        invalidIssuedAt,
        invalidAudience,
        invalidIssuer,
    };

    static InvalidToken decodeError(std::string message) { return InvalidToken(Kind::decodeError, std::move(message)); }
    static InvalidToken invalidAlgorithm() { return InvalidToken(Kind::invalidAlgorithm); }
    static InvalidToken expiredSignature() { return InvalidToken(Kind::expiredSignature); }
    static InvalidToken immatureSignature() { return InvalidToken(Kind::immatureSignature); }
    static InvalidToken invalidIssuedAt() { return InvalidToken(Kind::invalidIssuedAt); }
    static InvalidToken invalidAudience() { return InvalidToken(Kind::invalidAudience); }
    static InvalidToken invalidIssuer() { return InvalidToken(Kind::invalidIssuer); }

    Kind kind() const { return kind_; }
    // The message of a decodeError; empty for the other kinds.
    const std::string& message() const { return message_; }
    // "Decode Error: Not enough segments", "Expired Signature", ...
    std::string description() const;

    bool operator==(const InvalidToken&) const = default;

private:
    explicit InvalidToken(Kind kind, std::string message = {})
        : kind_(kind)
        , message_(std::move(message))
    {
    }
    Kind kind_;
    std::string message_;
};

} // namespace foundation
