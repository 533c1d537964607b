#include "foundation/jwt/JWTEncoder.h"

#include "foundation/jwt/CompactJSON.h"

namespace foundation {

std::string JWTEncoder::encode(
    const ClaimSet& claims, const Algorithm& algorithm, const std::optional<Headers>& headers)
{
    return encode(claims.claims(), algorithm, headers);
}

std::string JWTEncoder::encode(
    const boost::json::object& claims, const Algorithm& algorithm, const std::optional<Headers>& headers)
{
    Headers header = headers.value_or(Headers{});
    header.try_emplace("typ", "JWT");
    header.insert_or_assign("alg", algorithm.description());

    const auto headerSegment = CompactJSONEncoder::encodeString(header);
    if (headerSegment.isFailure())
        return {};
    const auto payloadSegment = CompactJSONEncoder::encodePayload(claims);
    if (!payloadSegment)
        return {};
    const std::string signingInput = headerSegment.value() + "." + *payloadSegment;
    const Data signature = algorithm.signAlgorithm()->sign(bytesOf(signingInput));
    return signingInput + "." + base64URLEncoded(signature);
}

std::string JWTEncoder::encode(const Algorithm& algorithm, const std::function<void(ClaimSetBuilder&)>& build)
{
    ClaimSetBuilder builder;
    build(builder);
    return encode(builder.claims(), algorithm);
}

} // namespace foundation
