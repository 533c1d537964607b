// Tokens in the compact form: any text decodes to claims or fails, checked or not; a token the
// checked reading accepts the unchecked one accepts with the same claims, and claims written
// into a new token read back the same. Base64 and base64url read back what they write.
#include <vector>

#include "foundation/extensions/Base64.h"
#include "foundation/jwt/Base64URL.h"
#include "foundation/jwt/JWTDecoder.h"
#include "foundation/jwt/JWTEncoder.h"
#include "fuzz/FuzzSupport.h"
#include "platform/time/Clock.h"

namespace {

using namespace foundation;

bool sameClaims(const ClaimSet& a, const ClaimSet& b)
{
    return fuzz::sameJSON(a.claims(), b.claims());
}

void checkBase64(std::string_view text, std::span<const std::uint8_t> bytes)
{
    fuzz::check(base64Decoded(base64Encoded(bytes)) == std::vector(bytes.begin(), bytes.end()),
        "Base64 reads back what it writes");
    fuzz::check(base64URLDecoded(base64URLEncoded(bytes)) == std::vector(bytes.begin(), bytes.end()),
        "base64url reads back what it writes");
    if (const auto decoded = base64Decoded(text))
        fuzz::check(base64Decoded(base64Encoded(*decoded)) == decoded, "read Base64 is written and read back");
    if (const auto decoded = base64URLDecoded(text))
        fuzz::check(base64URLDecoded(base64URLEncoded(*decoded)) == decoded, "read base64url is written and read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    checkBase64(text, std::span(data, size));

    // A fixed time, so that the time claims of a token decide the same on every run.
    platform::ManualClock clock(platform::Clock::WallTime(std::chrono::seconds(1'700'000'000)));
    const platform::ScopedClock scoped(clock);
    const auto secret = Algorithm::hs256(dataOf("secret"));
    const std::vector<Algorithm> algorithms{secret, Algorithm::none()};

    const auto unchecked = JWTDecoder::decode(text, algorithms, false);
    const auto checked = JWTDecoder::decode(text, algorithms, true);
    if (checked.isSuccess())
        fuzz::check(unchecked.isSuccess() && sameClaims(checked.value(), unchecked.value()),
            "an accepted token reads the same unchecked");
    if (unchecked.isFailure())
        return 0;
    const auto token = JWTEncoder::encode(unchecked.value(), secret);
    if (token.empty())
        return 0; // claims that JSON cannot hold
    const auto again = JWTDecoder::decode(token, algorithms, false);
    fuzz::check(again.isSuccess() && sameClaims(again.value(), unchecked.value()), "written claims read back the same");
    return 0;
}
