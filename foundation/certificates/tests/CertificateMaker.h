#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/crypto/Data.h"

// Makes X.509 certificates with OpenSSL at run time, for the certificate reader's tests.
namespace certificatetests {

struct CertificateRequest {
    enum class Key { ecP256, ecP384, rsa };
    enum class Digest { sha1, sha256, sha384 };
    using Name = std::vector<std::pair<std::string, std::string>>; // short name or dotted OID, value

    Key key = Key::ecP256;
    Digest digest = Digest::sha256;
    Name subject{{"CN", "device.example"}};
    Name issuer{{"CN", "Test Root"}};
    bool version1 = false;
    std::string serialHex = "01";
    std::time_t notBefore = 1'700'000'000;
    std::time_t notAfter = 1'800'000'000;
    // The KeyUsage bits set (0 digitalSignature ... 8 decipherOnly); no extension when absent.
    std::optional<std::vector<int>> keyUsage;
};

struct MadeCertificate {
    foundation::Data der;
    std::string pem;
    foundation::Data signature; // the signature bits as OpenSSL holds them
};

MadeCertificate makeCertificate(const CertificateRequest& request);

} // namespace certificatetests
