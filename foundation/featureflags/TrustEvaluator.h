#pragma once

#include <filesystem>
#include <memory>

#include "foundation/crypto/Data.h"

namespace foundation::featureflags {

// A trust object for one certificate under the basic X.509 policy, ready to be evaluated.
class CertificateTrust {
public:
    virtual ~CertificateTrust() = default;
    // True only when the certificate chains to an anchor of the trust store and is valid now.
    // Blocks while it evaluates; the reason of a refusal is dropped.
    virtual bool evaluate() const = 0;
};

// Makes trust objects: how a profile's certificate is judged.
class TrustEvaluator {
public:
    virtual ~TrustEvaluator() = default;
    // Null when the bytes are not one DER certificate or no trust object can be made.
    virtual std::shared_ptr<const CertificateTrust> makeTrust(const Data& der) const = 0;
};

// Judges with OpenSSL against a trust store built for each trust object, so that a profile
// installed while the program runs counts at the next check.
class OpenSSLTrustEvaluator final : public TrustEvaluator {
public:
    // The system's trust store (OpenSSL's default certificate file and folder).
    static std::shared_ptr<const OpenSSLTrustEvaluator> system();
    // The certificates (PEM) of the files of one folder as the only anchors; files that hold
    // none are skipped.
    static std::shared_ptr<const OpenSSLTrustEvaluator> withAnchors(std::filesystem::path folder);
    // The system's trust store and, beside it, the certificates (PEM) of the files of one folder;
    // a folder that does not exist adds nothing. The program's profile check uses the
    // deployment's roots folder, read again for each trust object.
    static std::shared_ptr<const OpenSSLTrustEvaluator> systemWithAnchors(std::filesystem::path folder);

    std::shared_ptr<const CertificateTrust> makeTrust(const Data& der) const override;

private:
    struct Private { };

public:
    OpenSSLTrustEvaluator(Private, bool systemStore, std::filesystem::path anchors);

private:
    bool systemStore_;
    std::filesystem::path anchors_; // empty: no folder of anchors
};

} // namespace foundation::featureflags
