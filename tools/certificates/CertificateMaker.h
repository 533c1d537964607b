#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/crypto/Data.h"

// Makes X.509 certificates with OpenSSL at run time: single certificates for the certificate
// reader's tests, chains (root, intermediate, server) for TLS tests and for the content server
// program, which makes its own root at every start.
struct ssl_ctx_st;

namespace tools::certificates {

struct MadeCertificate;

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
    // Basic constraints CA:TRUE (a root or intermediate).
    bool certificateAuthority = false;
    // Subject alternative names in OpenSSL's form ("DNS:localhost", "IP:127.0.0.1").
    std::vector<std::string> subjectAltNames;
    // The key to certify (PEM); a new key of the kind above when empty.
    std::string privateKeyPEM;
    // Signed by this certificate's key, with its subject as issuer; self-signed when absent.
    const MadeCertificate* signer = nullptr;
};

struct MadeCertificate {
    foundation::Data der;
    std::string pem;
    foundation::Data signature; // the signature bits as OpenSSL holds them
    std::string privateKeyPEM;
};

MadeCertificate makeCertificate(const CertificateRequest& request);

// A root, an intermediate it signs and a server certificate the intermediate signs, for
// "127.0.0.1" unless other names are given.
struct CertificateChain {
    MadeCertificate root;
    MadeCertificate intermediate;
    MadeCertificate leaf;
    // Leaf then intermediate, as a TLS server sends them.
    std::string serverChainPEM() const { return leaf.pem + intermediate.pem; }
};
struct ChainRequest {
    std::vector<std::string> leafNames{"IP:127.0.0.1"};
    std::string leafCommonName = "Loopback Server";
    std::string organization = "Vastel Test";
    // The root's common name; "Test Root CA <n>" (n counts the chains of the process) when empty.
    std::string rootCommonName;
    std::time_t leafNotBefore = 0; // now - 1 day when 0
    std::time_t leafNotAfter = 0; // now + 1 day when 0
    CertificateRequest::Key leafKey = CertificateRequest::Key::ecP256;
};
CertificateChain makeChain(const ChainRequest& request = {});

// Gives a TLS server context the chain's leaf, its intermediate and the leaf's key; false when
// one does not take.
bool useServerChain(ssl_ctx_st& context, const CertificateChain& chain);

} // namespace tools::certificates
