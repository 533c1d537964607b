#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/crypto/Data.h"

struct x509_store_ctx_st;

namespace foundation::network {

// The certificate chain a server presented, with what it is checked against: the trusted
// roots, a host policy and optional pinned anchors. Backed by OpenSSL's verifier.
class ServerTrust {
public:
    // The chain as presented (leaf first, DER), checked against the given PEM roots, or
    // against the system's roots when the text is empty. Absent when the leaf is no
    // certificate; later entries that are none are skipped.
    static std::optional<ServerTrust> make(const std::vector<Data>& chain, const std::string& trustedRootsPEM = {});
    // The chain of a TLS handshake in progress, with the verifier's own roots.
    static std::optional<ServerTrust> fromStoreContext(x509_store_ctx_st* context);

    // Checks the leaf against the host, a DNS name or an IP address; false when the host
    // cannot be used as a policy.
    bool setHostPolicy(const std::string& host);
    // From now on only these certificates (DER; entries that are none are skipped) are
    // trusted, intermediates as well as roots.
    void setAnchorCertificatesOnly(const std::vector<Data>& anchors);

    // Absent when the chain leads to a trusted anchor and satisfies the policy; else what
    // failed ("certificate has expired").
    std::optional<std::string> evaluate();

    // The chain as verified by the last successful evaluation (leaf first, anchor last), else
    // as presented.
    std::vector<Data> certificateChain() const;

    // The DER SubjectPublicKeyInfo of each certificate, skipping bytes that are none.
    static std::vector<Data> publicKeys(const std::vector<Data>& certificates);

private:
    struct Impl;
    explicit ServerTrust(std::shared_ptr<Impl> impl)
        : impl_(std::move(impl))
    {
    }
    std::shared_ptr<Impl> impl_;
};

} // namespace foundation::network
