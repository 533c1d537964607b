#pragma once

#include <memory>
#include <optional>
#include <string>

namespace foundation {

class DERObject;

// The subject public key info of a certificate; names its algorithm.
class TLSPublicKey {
public:
    explicit TLSPublicKey(std::shared_ptr<const DERObject> keyBlock)
        : keyBlock_(std::move(keyBlock))
    {
    }

    const std::shared_ptr<const DERObject>& keyBlock() const { return keyBlock_; }

    // The identifier of the key's AlgorithmIdentifier ("1.2.840.113549.1.1.1").
    std::optional<std::string> algorithmOID() const;
    // Its name in algorithmNamesByOID() ("rsaEncryption"); absent for identifiers not there.
    std::optional<std::string> algorithmName() const;

private:
    std::shared_ptr<const DERObject> keyBlock_;
};

} // namespace foundation
