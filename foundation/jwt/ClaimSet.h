#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <boost/json/fwd.hpp>

#include "foundation/core/Result.h"
#include "foundation/jwt/InvalidToken.h"

namespace foundation {

// The claims of a token: text keys to JSON values, with typed accessors for the registered
// claims "iss", "aud", "exp", "nbf" and "iat". Dates are stored as seconds since 1970 (a
// floating-point number); writing an absent value removes the key.
class ClaimSet {
public:
    using Date = std::chrono::system_clock::time_point;

    ClaimSet();
    explicit ClaimSet(boost::json::object claims);
    ClaimSet(const ClaimSet& other);
    ClaimSet(ClaimSet&& other) noexcept;
    ClaimSet& operator=(const ClaimSet& other);
    ClaimSet& operator=(ClaimSet&& other) noexcept;
    ~ClaimSet();

    const boost::json::object& claims() const;
    boost::json::object& claims();

    // Text only: a list of audiences reads as absent.
    std::optional<std::string> issuer() const;
    void setIssuer(std::optional<std::string> issuer);
    std::optional<std::string> audience() const;
    void setAudience(std::optional<std::string> audience);

    // A number, or text holding a decimal number, of seconds since 1970; anything else is absent.
    std::optional<Date> expiration() const;
    void setExpiration(std::optional<Date> date);
    std::optional<Date> notBefore() const;
    void setNotBefore(std::optional<Date> date);
    std::optional<Date> issuedAt() const;
    void setIssuedAt(std::optional<Date> date);

    // Any claim, as stored; null when absent.
    const boost::json::value* claim(std::string_view key) const;
    void setClaim(std::string_view key, const boost::json::value& value);
    // Stored as seconds since 1970, like the date accessors.
    void setDateClaim(std::string_view key, Date date);
    void removeClaim(std::string_view key);

    // Checks, in this order and stopping at the first failure: the issuer (when one is
    // expected), the audience (when one is expected), then "exp", "nbf" and "iat" (when
    // present) against the current time shifted by the leeway. A date equal to its reference
    // passes.
    Result<std::monostate, InvalidToken> validate(const std::optional<std::string>& audience = std::nullopt,
        const std::optional<std::string>& issuer = std::nullopt, double leeway = 0) const;

private:
    std::optional<std::string> text(std::string_view key) const;
    std::optional<Date> date(std::string_view key) const;
    void setText(std::string_view key, std::optional<std::string> text);
    void setDate(std::string_view key, std::optional<Date> date);

    // Never null, except in a moved-from set (which reads as empty).
    std::unique_ptr<boost::json::object> claims_;
};

} // namespace foundation
