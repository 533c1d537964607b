#include "foundation/jwt/JWTDecoder.h"

#include <algorithm>

#include "foundation/jwt/CompactJSON.h"
#include "foundation/jwt/JOSEHeader.h"

namespace foundation {

Result<ClaimSet, AnyError> JWTDecoder::decode(std::string_view token, const std::vector<Algorithm>& algorithms,
    bool verify, const std::optional<std::string>& audience, const std::optional<std::string>& issuer, double leeway)
{
    using Outcome = Result<ClaimSet, AnyError>;
    if (std::count(token.begin(), token.end(), '.') != 2)
        return Outcome::failure(InvalidToken::decodeError("Not enough segments"));
    const auto firstDot = token.find('.');
    const auto secondDot = token.find('.', firstDot + 1);
    const std::string_view headerSegment = token.substr(0, firstDot);
    const std::string_view payloadSegment = token.substr(firstDot + 1, secondDot - firstDot - 1);
    const std::string_view signatureSegment = token.substr(secondDot + 1);

    auto header = CompactJSONDecoder::decode<JOSEHeader>(headerSegment);
    if (header.isFailure())
        return Outcome::failure(header.error());
    auto payload = CompactJSONDecoder::decodePayload(payloadSegment);
    if (payload.isFailure())
        return Outcome::failure(payload.error());
    const auto signature = base64URLDecoded(signatureSegment);
    if (!signature)
        return Outcome::failure(InvalidToken::decodeError("Signature is not correctly encoded as base64"));
    ClaimSet claims(std::move(payload).value());
    if (!verify)
        return Outcome::success(std::move(claims));

    if (auto valid = claims.validate(audience, issuer, leeway); valid.isFailure())
        return Outcome::failure(valid.error());
    const auto& name = header.value().algorithm;
    if (!name)
        return Outcome::failure(InvalidToken::decodeError("Missing Algorithm"));
    const auto signingInput = bytesOf(token.substr(0, secondDot));
    for (const auto& algorithm : algorithms) {
        const auto object = algorithm.signAlgorithm();
        if (object->name() == *name && verifyBySigning(*object, signingInput, *signature))
            return Outcome::success(std::move(claims));
    }
    return Outcome::failure(InvalidToken::invalidAlgorithm());
}

Result<ClaimSet, AnyError> JWTDecoder::decode(std::string_view token, const Algorithm& algorithm, bool verify,
    const std::optional<std::string>& audience, const std::optional<std::string>& issuer, double leeway)
{
    return decode(token, std::vector<Algorithm>{algorithm}, verify, audience, issuer, leeway);
}

} // namespace foundation
