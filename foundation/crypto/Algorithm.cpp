#include "foundation/crypto/Algorithm.h"

#include "foundation/crypto/HMACAlgorithm.h"

namespace foundation {

std::unique_ptr<SignVerifyAlgorithm> Algorithm::signAlgorithm() const
{
    switch (kind_) {
    case Kind::hs256:
        return std::make_unique<HMACAlgorithm>(key_, HMACAlgorithm::Hash::sha256);
    case Kind::hs384:
        return std::make_unique<HMACAlgorithm>(key_, HMACAlgorithm::Hash::sha384);
    case Kind::hs512:
        return std::make_unique<HMACAlgorithm>(key_, HMACAlgorithm::Hash::sha512);
    case Kind::none:
        break;
    }
    return std::make_unique<NoneAlgorithm>();
}

std::string Algorithm::description() const
{
    return signAlgorithm()->name();
}

} // namespace foundation
