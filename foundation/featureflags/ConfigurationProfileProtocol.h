#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "foundation/coding/RawValues.h"

namespace foundation::featureflags {

// A kind of configuration profile: an enumeration with a text raw value per case (its rawValues()
// table lists every case in declaration order) and a certificateName(profile) found by
// argument-dependent lookup, the resource name (without ".cer") of the certificate the profile
// makes trusted.
template <typename P>
concept ConfigurationProfileProtocol
    = RawRepresentable<P> && std::same_as<typename decltype(rawValues(P{}))::RawValue, std::string_view> && requires(
        P profile)
{
    {
        certificateName(profile)
        } -> std::convertible_to<std::string_view>;
};

namespace detail {
// Outside the class below, whose member of that name would hide the adopter's function.
template <ConfigurationProfileProtocol P> std::string profileCertificateName(P profile)
{
    return std::string(certificateName(profile));
}
} // namespace detail

// A profile of any kind, as the list of active profiles holds it. Equal when of the same kind and
// raw value.
class AnyConfigurationProfile {
public:
    template <ConfigurationProfileProtocol P>
    AnyConfigurationProfile(P profile) // NOLINT: implicit, so any profile can be put in the list
        : kind_(typeid(P))
        , rawValue_(foundation::rawValue(profile))
        , certificateName_(detail::profileCertificateName(profile))
    {
    }

    const std::string& rawValue() const { return rawValue_; }
    const std::string& certificateName() const { return certificateName_; }
    bool operator==(const AnyConfigurationProfile& other) const
    {
        return kind_ == other.kind_ && rawValue_ == other.rawValue_;
    }

private:
    std::type_index kind_;
    std::string rawValue_;
    std::string certificateName_;
};

} // namespace foundation::featureflags
