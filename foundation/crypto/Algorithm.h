#pragma once

#include <memory>
#include <string>

#include "foundation/crypto/JWA.h"

namespace foundation {

// The token algorithm a caller chooses, with its secret key: HS256, HS384, HS512 or none.
class Algorithm {
public:
    enum class Kind { hs256, hs384, hs512, none };

    static Algorithm hs256(Data key) { return Algorithm(Kind::hs256, std::move(key)); }
    static Algorithm hs384(Data key) { return Algorithm(Kind::hs384, std::move(key)); }
    static Algorithm hs512(Data key) { return Algorithm(Kind::hs512, std::move(key)); }
    static Algorithm none() { return Algorithm(Kind::none, {}); }

    Kind kind() const { return kind_; }

    // A new algorithm object that signs and verifies with this choice.
    std::unique_ptr<SignVerifyAlgorithm> signAlgorithm() const;
    // The algorithm object's name: "HS256", "HS384", "HS512" or "none".
    std::string description() const;

private:
    Algorithm(Kind kind, Data key)
        : kind_(kind)
        , key_(std::move(key))
    {
    }
    Kind kind_;
    Data key_;
};

} // namespace foundation
