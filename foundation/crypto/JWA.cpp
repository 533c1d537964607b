#include "foundation/crypto/JWA.h"

namespace foundation {

bool verifyBySigning(
    const SignAlgorithm& algorithm, std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature)
{
    return constantTimeEquals(algorithm.sign(message), signature);
}

} // namespace foundation
