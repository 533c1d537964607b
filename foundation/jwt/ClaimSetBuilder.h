#pragma once

#include "foundation/jwt/ClaimSet.h"

namespace foundation {

// Collects the claims of a token being made (see JWTEncoder::encode(algorithm, build)); every
// accessor reads and writes the same-named accessor of its claim set.
class ClaimSetBuilder {
public:
    using Date = ClaimSet::Date;

    ClaimSetBuilder() = default;
    virtual ~ClaimSetBuilder() = default;

    virtual const ClaimSet& claims() const { return claims_; }
    virtual ClaimSet& claims() { return claims_; }
    virtual void setClaims(ClaimSet claims) { claims_ = std::move(claims); }

    virtual std::optional<std::string> issuer() const { return claims().issuer(); }
    virtual void setIssuer(std::optional<std::string> issuer) { claims().setIssuer(std::move(issuer)); }
    virtual std::optional<std::string> audience() const { return claims().audience(); }
    virtual void setAudience(std::optional<std::string> audience) { claims().setAudience(std::move(audience)); }
    virtual std::optional<Date> expiration() const { return claims().expiration(); }
    virtual void setExpiration(std::optional<Date> date) { claims().setExpiration(date); }
    virtual std::optional<Date> notBefore() const { return claims().notBefore(); }
    virtual void setNotBefore(std::optional<Date> date) { claims().setNotBefore(date); }
    virtual std::optional<Date> issuedAt() const { return claims().issuedAt(); }
    virtual void setIssuedAt(std::optional<Date> date) { claims().setIssuedAt(date); }

    virtual const boost::json::value* claim(std::string_view key) const { return claims().claim(key); }
    virtual void setClaim(std::string_view key, const boost::json::value& value) { claims().setClaim(key, value); }
    virtual void setDateClaim(std::string_view key, Date date) { claims().setDateClaim(key, date); }
    virtual void removeClaim(std::string_view key) { claims().removeClaim(key); }

private:
    ClaimSet claims_;
};

} // namespace foundation
