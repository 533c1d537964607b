#include "foundation/jwt/ClaimSet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "platform/time/Clock.h"

namespace foundation {

namespace {
using Date = ClaimSet::Date;

// Seconds since 1970 of a claim: any JSON number, or text that is wholly one decimal number
// (C locale, no white space). Non-finite values are no dates.
std::optional<double> seconds(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::double_:
        return std::isfinite(value.get_double()) ? std::optional(value.get_double()) : std::nullopt;
    case boost::json::kind::int64:
        return static_cast<double>(value.get_int64());
    case boost::json::kind::uint64:
        return static_cast<double>(value.get_uint64());
    case boost::json::kind::string: {
        std::string_view text(value.get_string().data(), value.get_string().size());
        if (text.size() > 1 && text.front() == '+' && text[1] != '-')
            text.remove_prefix(1);
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
            return std::nullopt;
        return number;
    }
    default:
        return std::nullopt;
    }
}

// The clock holds about 292 years either side of 1970; dates beyond read as its ends.
Date dateFromSeconds(double value)
{
    using namespace std::chrono;
    constexpr double limit = 9.2e9;
    if (value >= limit)
        return Date::max();
    if (value <= -limit)
        return Date::min();
    return Date(duration_cast<Date::duration>(duration<double>(value)));
}

double secondsSince1970(Date date)
{
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

const boost::json::object& emptyClaims()
{
    static const boost::json::object empty;
    return empty;
}
} // namespace

ClaimSet::ClaimSet()
    : claims_(std::make_unique<boost::json::object>())
{
}

ClaimSet::ClaimSet(boost::json::object claims)
    : claims_(std::make_unique<boost::json::object>(std::move(claims)))
{
}

ClaimSet::ClaimSet(const ClaimSet& other)
    : claims_(std::make_unique<boost::json::object>(other.claims()))
{
}

ClaimSet::ClaimSet(ClaimSet&& other) noexcept = default;

ClaimSet& ClaimSet::operator=(const ClaimSet& other)
{
    if (this != &other)
        claims_ = std::make_unique<boost::json::object>(other.claims());
    return *this;
}

ClaimSet& ClaimSet::operator=(ClaimSet&& other) noexcept = default;
ClaimSet::~ClaimSet() = default;

const boost::json::object& ClaimSet::claims() const
{
    return claims_ ? *claims_ : emptyClaims();
}

boost::json::object& ClaimSet::claims()
{
    if (!claims_)
        claims_ = std::make_unique<boost::json::object>();
    return *claims_;
}

std::optional<std::string> ClaimSet::text(std::string_view key) const
{
    const auto* value = claims().if_contains(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string(value->get_string());
}

std::optional<Date> ClaimSet::date(std::string_view key) const
{
    const auto* value = claims().if_contains(key);
    if (!value)
        return std::nullopt;
    const auto number = seconds(*value);
    if (!number)
        return std::nullopt;
    return dateFromSeconds(*number);
}

void ClaimSet::setText(std::string_view key, std::optional<std::string> text)
{
    if (text)
        claims().insert_or_assign(key, boost::json::string(*text));
    else
        claims().erase(key);
}

void ClaimSet::setDate(std::string_view key, std::optional<Date> date)
{
    if (date)
        claims().insert_or_assign(key, secondsSince1970(*date));
    else
        claims().erase(key);
}

std::optional<std::string> ClaimSet::issuer() const
{
    return text("iss");
}
void ClaimSet::setIssuer(std::optional<std::string> issuer)
{
    setText("iss", std::move(issuer));
}
std::optional<std::string> ClaimSet::audience() const
{
    return text("aud");
}
void ClaimSet::setAudience(std::optional<std::string> audience)
{
    setText("aud", std::move(audience));
}
std::optional<Date> ClaimSet::expiration() const
{
    return date("exp");
}
void ClaimSet::setExpiration(std::optional<Date> date)
{
    setDate("exp", date);
}
std::optional<Date> ClaimSet::notBefore() const
{
    return date("nbf");
}
void ClaimSet::setNotBefore(std::optional<Date> date)
{
    setDate("nbf", date);
}
std::optional<Date> ClaimSet::issuedAt() const
{
    return date("iat");
}
void ClaimSet::setIssuedAt(std::optional<Date> date)
{
    setDate("iat", date);
}

const boost::json::value* ClaimSet::claim(std::string_view key) const
{
    return claims().if_contains(key);
}

void ClaimSet::setClaim(std::string_view key, const boost::json::value& value)
{
    claims().insert_or_assign(key, value);
}

void ClaimSet::setDateClaim(std::string_view key, Date date)
{
    setDate(key, date);
}

void ClaimSet::removeClaim(std::string_view key)
{
    claims().erase(key);
}

Result<std::monostate, InvalidToken> ClaimSet::validate(
    const std::optional<std::string>& audience, const std::optional<std::string>& issuer, double leeway) const
{
    using Outcome = Result<std::monostate, InvalidToken>;
    const auto& claims = this->claims();

    if (issuer && this->issuer() != issuer)
        return Outcome::failure(InvalidToken::invalidIssuer());

    if (audience) {
        const auto* value = claims.if_contains("aud");
        const auto* list = value ? value->if_array() : nullptr;
        const bool listOfTexts
            = list && std::all_of(list->begin(), list->end(), [](const auto& entry) { return entry.is_string(); });
        if (listOfTexts) {
            if (std::none_of(
                    list->begin(), list->end(), [&](const auto& entry) { return entry.get_string() == *audience; }))
                return Outcome::failure(InvalidToken::invalidAudience());
        } else if (value && value->is_string()) {
            if (value->get_string() != *audience)
                return Outcome::failure(InvalidToken::invalidAudience());
        } else {
            return Outcome::failure(
                InvalidToken::decodeError("Invalid audience claim, must be a string or an array of strings"));
        }
    }

    // Compared as seconds, so dates beyond the clock's range still compare exactly.
    const double now = secondsSince1970(platform::Clock::current().now());
    struct Check {
        const char* key;
        const char* notANumber;
        double reference;
        bool mustNotBeBefore; // the claim must not be earlier than the reference ("exp")
        InvalidToken failure;
    };
    const Check checks[] = {
        {"exp", "Expiration time claim (exp) must be an integer", now - leeway, true, InvalidToken::expiredSignature()},
        {"nbf", "Not before claim (nbf) must be an integer", now + leeway, false, InvalidToken::immatureSignature()},
        {"iat", "Issued at claim (iat) must be an integer", now + leeway, false, InvalidToken::invalidIssuedAt()},
    };
    for (const auto& check : checks) {
        const auto* value = claims.if_contains(check.key);
        if (!value)
            continue;
        const auto date = seconds(*value);
        if (!date)
            return Outcome::failure(InvalidToken::decodeError(check.notANumber));
        if (check.mustNotBeBefore ? *date < check.reference : *date > check.reference)
            return Outcome::failure(check.failure);
    }
    return Outcome::success({});
}

} // namespace foundation
