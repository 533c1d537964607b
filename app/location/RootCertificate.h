#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vitrane::app {

// The corporate roots that must be trusted on a computer running outside production. Each ships
// among the application's resources as "<raw value>.cer", in DER form.
enum class RootCertificate {
    corporateRootCA,
    corporateRootCA2,
};

inline constexpr std::array<RootCertificate, 2> allRootCertificates{
    RootCertificate::corporateRootCA, RootCertificate::corporateRootCA2};

std::string_view rawValue(RootCertificate certificate);
std::string_view displayName(RootCertificate certificate);
// The display names joined by line feeds, as the missing-certificate alert lists them.
std::string displayNames(const std::vector<RootCertificate>& certificates);

// The roots that are not trusted, in the order their checks finished.
struct CertificateError {
    enum class Kind { notInstalled };
    Kind kind = Kind::notInstalled;
    std::vector<RootCertificate> certificates;

    static CertificateError notInstalled(std::vector<RootCertificate> certificates)
    {
        return {Kind::notInstalled, std::move(certificates)};
    }
    bool operator==(const CertificateError&) const = default;
    // "Root certificates not installed: " and the display names, comma separated.
    std::string description() const;
};

} // namespace vitrane::app
