#include "app/location/RootCertificate.h"

namespace vitrane::app {

std::string_view rawValue(RootCertificate certificate)
{
    switch (certificate) {
    case RootCertificate::corporateRootCA:
        return "vastel_corporate_root_ca";
    case RootCertificate::corporateRootCA2:
        return "vastel_corporate_root_ca_2";
    }
    return {};
}

std::string_view displayName(RootCertificate certificate)
{
    switch (certificate) {
    case RootCertificate::corporateRootCA:
        return "Vastel Corporate Root CA";
    case RootCertificate::corporateRootCA2:
        return "Vastel Corporate Root CA 2";
    }
    return {};
}

std::string displayNames(const std::vector<RootCertificate>& certificates)
{
    std::string names;
    for (const auto certificate : certificates) {
        if (!names.empty())
            names += '\n';
        names += displayName(certificate);
    }
    return names;
}

std::string CertificateError::description() const
{
    std::string text = "Root certificates not installed: ";
    for (std::size_t index = 0; index < certificates.size(); ++index)
        text += (index > 0 ? ", " : "") + std::string(displayName(certificates[index]));
    return text;
}

} // namespace vitrane::app
