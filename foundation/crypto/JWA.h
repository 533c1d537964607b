#pragma once

#include <span>
#include <string>

#include "foundation/crypto/Data.h"

namespace foundation {

// A token signing algorithm of JSON Web Algorithms (RFC 7518), known by the name that a
// token header's "alg" holds.
class JWA {
public:
    virtual ~JWA() = default;
    virtual std::string name() const = 0;
};

class SignAlgorithm : public virtual JWA {
public:
    virtual Data sign(std::span<const std::uint8_t> message) const = 0;
};

class VerifyAlgorithm : public virtual JWA {
public:
    virtual bool verify(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature) const = 0;
};

// An algorithm that both signs and verifies; what Algorithm::signAlgorithm() makes.
class SignVerifyAlgorithm : public SignAlgorithm, public VerifyAlgorithm { };

// The verification shared by every algorithm that signs: sign the message and compare the
// result with the signature (in constant time).
bool verifyBySigning(
    const SignAlgorithm& algorithm, std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature);

// The unsecured algorithm "none": signs with no bytes and accepts exactly the empty signature.
class NoneAlgorithm final : public SignVerifyAlgorithm {
public:
    std::string name() const override { return "none"; }
    Data sign(std::span<const std::uint8_t>) const override { return {}; }
    bool verify(std::span<const std::uint8_t>, std::span<const std::uint8_t> signature) const override
    {
        return signature.empty();
    }
};

} // namespace foundation
