#include <cmath>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "foundation/coding/CodingError.h"
#include "foundation/extensions/Base64.h"
#include "foundation/json/JSON.h"
#include "foundation/jwt/Base64URL.h"
#include "foundation/jwt/ClaimSet.h"
#include "foundation/jwt/CompactJSON.h"
#include "foundation/jwt/JOSEHeader.h"
#include "foundation/jwt/JWTDecoder.h"
#include "foundation/jwt/JWTEncoder.h"
#include "platform/time/Clock.h"

using namespace foundation;
using namespace std::chrono;

namespace {

constexpr double now = 1'700'000'000;

class JWTTests : public ::testing::Test {
protected:
    platform::ManualClock clock{platform::Clock::WallTime(seconds(static_cast<long long>(now)))};
    platform::ScopedClock scoped{clock};
    const Algorithm hs256 = Algorithm::hs256(dataOf("secret"));
};

std::string segment(std::string_view json)
{
    return base64URLEncoded(bytesOf(json));
}

std::vector<std::string> split(const std::string& token)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t dot; (dot = token.find('.', start)) != std::string::npos; start = dot + 1)
        parts.push_back(token.substr(start, dot - start));
    parts.push_back(token.substr(start));
    return parts;
}

// The InvalidToken of a failed decoding, or a description of what else happened.
std::string failure(const Result<ClaimSet, AnyError>& result)
{
    if (result.isSuccess())
        return "success";
    if (const auto* invalid = result.error().as<InvalidToken>())
        return invalid->description();
    if (result.error().is<coding::CodingError>())
        return "coding error";
    return "other error";
}

JOSEHeader headerOf(const std::string& token)
{
    auto header = CompactJSONDecoder::decode<JOSEHeader>(split(token)[0]);
    EXPECT_TRUE(header.isSuccess());
    return header.isSuccess() ? header.value() : JOSEHeader{};
}

} // namespace

TEST_F(JWTTests, EncodedTokenDecodesAndVerifies)
{
    // "?>?>~~~" makes standard Base64 use "/" and "+", which a token must not contain.
    const boost::json::object claims{
        {"sub", "device-7"}, {"data", "?>?>~~~\xc3\xa9"}, {"n", 3}, {"list", boost::json::array{1, "two", nullptr}}};
    const std::string token = JWTEncoder::encode(claims, hs256);

    EXPECT_EQ(split(token).size(), 3u);
    EXPECT_EQ(token.find_first_of("=+/"), std::string::npos);
    ASSERT_NE(base64Encoded(*JSON::string(claims)).find_first_of("+/"), std::string::npos);

    const auto decoded = JWTDecoder::decode(token, {hs256});
    ASSERT_TRUE(decoded.isSuccess()) << failure(decoded);
    EXPECT_EQ(decoded.value().claims(), claims);

    const auto header = headerOf(token);
    EXPECT_EQ(header.type, "JWT");
    EXPECT_EQ(header.algorithm, "HS256");
    EXPECT_EQ(header.keyID, std::nullopt);
}

TEST_F(JWTTests, VerificationNeedsTheSameKeyAndAlgorithm)
{
    const std::string token = JWTEncoder::encode(ClaimSet(boost::json::object{{"a", 1}}), hs256);

    EXPECT_EQ(failure(JWTDecoder::decode(token, Algorithm::hs256(dataOf("other")))),
        "Unsupported algorithm or incorrect key");
    EXPECT_EQ(failure(JWTDecoder::decode(token, Algorithm::hs384(dataOf("secret")))),
        "Unsupported algorithm or incorrect key");
    EXPECT_EQ(failure(JWTDecoder::decode(token, std::vector<Algorithm>{})), "Unsupported algorithm or incorrect key");
    // The first matching algorithm of the list is enough.
    EXPECT_EQ(failure(JWTDecoder::decode(token, {Algorithm::hs256(dataOf("other")), hs256})), "success");
    // Without verification nothing is checked.
    const auto unchecked = JWTDecoder::decode(token, Algorithm::hs384(dataOf("x")), false);
    ASSERT_TRUE(unchecked.isSuccess());
    EXPECT_EQ(unchecked.value().claims(), (boost::json::object{{"a", 1}}));
}

TEST_F(JWTTests, AnyChangedByteFailsVerification)
{
    const std::string token = JWTEncoder::encode(ClaimSet(boost::json::object{{"role", "staff"}}), hs256);
    const auto parts = split(token);
    const std::string signatureStart = parts[0] + "." + parts[1] + ".";
    // One character of the signature or payload changed (staying base64url).
    std::string changedSignature = token;
    changedSignature[signatureStart.size() + 3] = changedSignature[signatureStart.size() + 3] == 'A' ? 'B' : 'A';
    const std::string changedPayload = parts[0] + "." + segment(R"({"role":"admin"})") + "." + parts[2];
    const std::string truncated = token.substr(0, token.size() - 1);

    for (const auto& tampered : {changedSignature, changedPayload, truncated})
        EXPECT_EQ(failure(JWTDecoder::decode(tampered, hs256)), "Unsupported algorithm or incorrect key") << tampered;
}

TEST_F(JWTTests, MalformedTokens)
{
    const std::string header = segment(R"({"alg":"HS256"})");
    const std::string payload = segment(R"({"a":1})");
    const struct {
        std::string token;
        std::string failure;
    } cases[] = {
        {"", "Decode Error: Not enough segments"},
        {header + "." + payload, "Decode Error: Not enough segments"},
        {header + "." + payload + ".sig.extra", "Decode Error: Not enough segments"},
        {"a." + payload + ".", "Decode Error: data should be a valid base64 string"},
        {segment("nope") + "." + payload + ".", "coding error"},
        {segment(R"({"alg":5})") + "." + payload + ".", "coding error"},
        {header + ".a.", "Decode Error: Payload is not correctly encoded as base64"},
        {header + "." + segment("[1,2]") + ".", "Decode Error: Invalid payload"},
        {header + "." + segment("{\"a\":") + ".", "coding error"},
        {header + "." + payload + ".a", "Decode Error: Signature is not correctly encoded as base64"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(failure(JWTDecoder::decode(test.token, hs256, false)), test.failure) << test.token;
}

TEST_F(JWTTests, HeaderEntries)
{
    const std::string token = JWTEncoder::encode(
        ClaimSet(), hs256, JWTEncoder::Headers{{"typ", "at+jwt"}, {"alg", "none"}, {"kid", "key-1"}});
    const auto header = headerOf(token);
    EXPECT_EQ(header.type, "at+jwt");
    EXPECT_EQ(header.algorithm, "HS256");
    EXPECT_EQ(header.keyID, "key-1");
    EXPECT_EQ(failure(JWTDecoder::decode(token, hs256)), "success");

    // A header without "alg" fails only after the claims passed.
    const std::string withoutAlgorithm = segment(R"({"typ":"JWT"})") + "." + segment(R"({"exp":1})") + ".";
    EXPECT_EQ(failure(JWTDecoder::decode(withoutAlgorithm, hs256)), "Expired Signature");
    const std::string valid = segment(R"({"typ":"JWT"})") + "." + segment(R"({"exp":1e12})") + ".";
    EXPECT_EQ(failure(JWTDecoder::decode(valid, hs256)), "Decode Error: Missing Algorithm");
}

TEST_F(JWTTests, UnsecuredTokensOnlyWhenNoneIsListed)
{
    const std::string token = JWTEncoder::encode(ClaimSet(boost::json::object{{"a", true}}), Algorithm::none());
    EXPECT_EQ(token.back(), '.');
    EXPECT_EQ(headerOf(token).algorithm, "none");
    EXPECT_EQ(failure(JWTDecoder::decode(token, hs256)), "Unsupported algorithm or incorrect key");
    EXPECT_EQ(failure(JWTDecoder::decode(token, {hs256, Algorithm::none()})), "success");
    // A "none" token carrying a signature is refused.
    EXPECT_EQ(failure(JWTDecoder::decode(token + "AAAA", Algorithm::none())), "Unsupported algorithm or incorrect key");
}

TEST_F(JWTTests, ClaimsAreCheckedInOrderBeforeTheSignature)
{
    ClaimSet expired;
    expired.setIssuer("server");
    expired.setExpiration(ClaimSet::Date(seconds(static_cast<long long>(now) - 10)));
    const std::string token = JWTEncoder::encode(expired, hs256);

    EXPECT_EQ(failure(JWTDecoder::decode(token, hs256, true, std::nullopt, "someone else")), "Invalid Issuer");
    EXPECT_EQ(failure(JWTDecoder::decode(token, hs256, true, "app", "server")),
        "Decode Error: Invalid audience claim, must be a string or an array of strings");
    EXPECT_EQ(failure(JWTDecoder::decode(token, Algorithm::hs256(dataOf("wrong")), true, std::nullopt, "server")),
        "Expired Signature");
    EXPECT_EQ(failure(JWTDecoder::decode(token, hs256, true, std::nullopt, "server", 10)), "success");
}

TEST_F(JWTTests, TimeClaimsAgainstTheClock)
{
    const struct {
        boost::json::object claims;
        double leeway;
        std::string failure;
    } cases[] = {
        {{{"exp", now}}, 0, "success"},
        {{{"exp", now - 1}}, 0, "Expired Signature"},
        {{{"exp", now - 30}}, 60, "success"},
        {{{"exp", now - 60}}, 60, "success"},
        {{{"exp", now - 61}}, 60, "Expired Signature"},
        {{{"exp", static_cast<std::int64_t>(now)}}, 0, "success"},
        {{{"exp", "1699999999.5"}}, 0, "Expired Signature"},
        {{{"exp", "1700000000.5"}}, 0, "success"},
        {{{"exp", "soon"}}, 0, "Decode Error: Expiration time claim (exp) must be an integer"},
        {{{"exp", " 1800000000"}}, 0, "Decode Error: Expiration time claim (exp) must be an integer"},
        {{{"exp", "nan"}}, 0, "Decode Error: Expiration time claim (exp) must be an integer"},
        {{{"exp", true}}, 0, "Decode Error: Expiration time claim (exp) must be an integer"},
        {{{"exp", 1e300}}, 0, "success"},
        {{{"nbf", now}}, 0, "success"},
        {{{"nbf", now + 1}}, 0, "The token is not yet valid (not before claim)"},
        {{{"nbf", now + 5}}, 5, "success"},
        {{{"nbf", "x"}}, 0, "Decode Error: Not before claim (nbf) must be an integer"},
        {{{"iat", now}}, 0, "success"},
        {{{"iat", now + 1}}, 0, "Issued at claim (iat) is in the future"},
        {{{"iat", nullptr}}, 0, "Decode Error: Issued at claim (iat) must be an integer"},
        // "exp" is checked before "nbf", "nbf" before "iat".
        {{{"exp", now - 1}, {"nbf", now + 1}}, 0, "Expired Signature"},
        {{{"iat", now + 1}, {"nbf", now + 1}}, 0, "The token is not yet valid (not before claim)"},
    };
    for (const auto& test : cases) {
        const auto outcome = ClaimSet(test.claims).validate(std::nullopt, std::nullopt, test.leeway);
        EXPECT_EQ(outcome.isSuccess() ? "success" : outcome.error().description(), test.failure)
            << boost::json::serialize(test.claims);
    }
}

TEST_F(JWTTests, AudienceAndIssuer)
{
    const boost::json::array both{"app", "web"};
    const struct {
        boost::json::object claims;
        std::optional<std::string> audience;
        std::optional<std::string> issuer;
        std::string failure;
    } cases[] = {
        {{{"aud", both}}, "web", std::nullopt, "success"},
        {{{"aud", both}}, "tv", std::nullopt, "Invalid Audience"},
        {{{"aud", "app"}}, "app", std::nullopt, "success"},
        {{{"aud", "app"}}, "App", std::nullopt, "Invalid Audience"},
        {{{"aud", boost::json::array{}}}, "app", std::nullopt, "Invalid Audience"},
        {{}, "app", std::nullopt, "Decode Error: Invalid audience claim, must be a string or an array of strings"},
        {{{"aud", boost::json::array{"app", 1}}}, "app", std::nullopt,
            "Decode Error: Invalid audience claim, must be a string or an array of strings"},
        {{{"aud", 5}}, std::nullopt, std::nullopt, "success"},
        {{{"iss", "server"}}, std::nullopt, "server", "success"},
        {{{"iss", 5}}, std::nullopt, "5", "Invalid Issuer"},
        {{}, std::nullopt, "server", "Invalid Issuer"},
    };
    for (const auto& test : cases) {
        const auto outcome = ClaimSet(test.claims).validate(test.audience, test.issuer);
        EXPECT_EQ(outcome.isSuccess() ? "success" : outcome.error().description(), test.failure)
            << boost::json::serialize(test.claims);
    }
}

TEST_F(JWTTests, ClaimAccessors)
{
    ClaimSet claims;
    const ClaimSet::Date expiry(seconds(1'800'000'000) + milliseconds(500));
    claims.setExpiration(expiry);
    ASSERT_TRUE(claims.claim("exp"));
    EXPECT_TRUE(claims.claim("exp")->is_double());
    EXPECT_EQ(claims.claim("exp")->get_double(), 1'800'000'000.5);
    EXPECT_EQ(claims.expiration(), expiry);
    claims.setExpiration(std::nullopt);
    EXPECT_FALSE(claims.claims().contains("exp"));

    claims.setDateClaim("auth_time", ClaimSet::Date(seconds(10)));
    EXPECT_EQ(claims.claim("auth_time")->get_double(), 10.0);
    claims.setClaim("iat", "1700000000");
    EXPECT_EQ(claims.issuedAt(), ClaimSet::Date(seconds(1'700'000'000)));
    claims.setClaim("nbf", 1e300);
    EXPECT_EQ(claims.notBefore(), ClaimSet::Date::max());

    claims.setClaim("aud", boost::json::array{"a", "b"});
    EXPECT_EQ(claims.audience(), std::nullopt);
    claims.setAudience("a");
    EXPECT_EQ(claims.audience(), "a");
    claims.setIssuer("me");
    EXPECT_EQ(claims.issuer(), "me");
    claims.removeClaim("iss");
    EXPECT_EQ(claims.issuer(), std::nullopt);

    const ClaimSet copy = claims;
    ClaimSet moved = std::move(claims);
    EXPECT_EQ(moved.claims(), copy.claims());
}

TEST_F(JWTTests, BuilderMakesTheClaims)
{
    const std::string token = JWTEncoder::encode(hs256, [](ClaimSetBuilder& builder) {
        builder.setIssuer("server");
        builder.setExpiration(ClaimSet::Date(seconds(static_cast<long long>(now) + 60)));
        builder.setClaim("scope", "read");
    });
    const auto decoded = JWTDecoder::decode(token, hs256, true, std::nullopt, "server");
    ASSERT_TRUE(decoded.isSuccess()) << failure(decoded);
    const auto& claims = decoded.value();
    EXPECT_EQ(claims.claims().size(), 3u);
    EXPECT_EQ(claims.issuer(), "server");
    EXPECT_EQ(claims.expiration(), ClaimSet::Date(seconds(static_cast<long long>(now) + 60)));
    EXPECT_EQ(*claims.claim("scope"), "read");
}

TEST_F(JWTTests, ClaimsJSONCannotHoldGiveNoToken)
{
    EXPECT_EQ(JWTEncoder::encode(boost::json::object{{"x", std::nan("")}}, hs256), "");
}

TEST(Base64URLTests, Alphabet)
{
    const struct {
        std::string text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"", ""},
        {"YQ", "a"},
        {"YWI", "ab"},
        {"YWJj", "abc"},
        {"YQ==", "a"},
        {"-_8", "\xfb\xff"},
        {"+/8", "\xfb\xff"},
        {"Y", std::nullopt},
        {"YWJjZ", std::nullopt},
        {"YW J", std::nullopt},
    };
    for (const auto& test : cases) {
        const auto decoded = base64URLDecoded(test.text);
        EXPECT_EQ(decoded ? std::optional(std::string(decoded->begin(), decoded->end())) : std::nullopt, test.bytes)
            << test.text;
    }
    EXPECT_EQ(base64URLEncoded(dataOf("\xfb\xff")), "-_8");
    EXPECT_EQ(CompactJSONEncoder::encode(JOSEHeader{"none", {}, {}, {}}).value(), dataOf(segment(R"({"alg":"none"})")));
    EXPECT_EQ(failure(Result<ClaimSet, AnyError>::failure(
                  CompactJSONDecoder::decode<JOSEHeader>(dataOf("\xc3\xa9")).error())),
        "Decode Error: data should contain only ASCII characters");
}
