#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/network/Session.h"

namespace vitrane::app {

enum class EnvironmentType;

// Which roots the program's sessions with the content server (its requests and the package and
// media downloads) trust. TLS is always verified. Production trusts the system's roots only.
// The other environments trust the system's roots and the deployment's roots: the PEM files
// ("*.pem") of the deployment folder's "roots" (foundation::deploymentRootsFolder()), where a
// retailer puts the roots of its test servers and the content server program puts its own.

// The certificates of a PEM text, each read and written again by OpenSSL, in their order; what
// is not a certificate (keys, other blocks, text around them) is left out. Empty when the text
// holds none.
std::string certificatesOfPEM(std::string_view text);

// The certificates of the folder's "*.pem" files, in file-name order; links are not followed and
// files over 1 MiB are skipped.
std::string deploymentRootsPEM(const std::filesystem::path& rootsFolder);

// The system's bundle of trusted roots: the first readable of the usual places.
std::optional<std::filesystem::path> systemRootsFile(
    const std::vector<std::filesystem::path>& candidates = {"/etc/ssl/certs/ca-certificates.crt",
        "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem"});

// The roots trusted in the environment as a session's trustedRootCertificatesPEM: empty (the
// system's own) in production or when the deployment has no roots; else the system bundle
// followed by the deployment's roots.
std::string serverTrustedRootsPEM(EnvironmentType environment, const std::filesystem::path& rootsFolder,
    const std::optional<std::filesystem::path>& systemRoots);

} // namespace vitrane::app
