#pragma once

#include <map>
#include <string>
#include <vector>

#include "enveloq/Export.h"

// OpenSSL's certificate type, declared as OpenSSL declares it.
typedef struct x509_st X509;

namespace enveloq {

// One fact of a certificate: its text under the label key
// (kSecCertificatePropertyKeyLabel()), the kind of value under "type"
// ("string", "data", "date" or kSecCertificatePropertyTypeURL()) and the value
// as text under the value key (kSecCertificatePropertyKeyValue()).
using CertificateProperty = std::map<std::string, std::string>;

// Facts of X.509 certificates. Class operations on the caller's certificate,
// which they neither keep nor free; they report nothing.
class ENVELOQ_EXPORT SecurityWrapper {
public:
    // "label", "value" and "url". Each is made once, on first use (from any
    // thread), and every read gives that same object.
    static const std::string& kSecCertificatePropertyKeyLabel();
    static const std::string& kSecCertificatePropertyKeyValue();
    static const std::string& kSecCertificatePropertyTypeURL();

    // Subject, issuer, serial number, validity, key usage, basic constraints
    // and address names, each present in the certificate; none for no certificate.
    static std::vector<CertificateProperty> copyProperties(X509* certificate);
    // The end of validity as seconds since 2001-01-01 00:00:00 UTC; 0 when unreadable.
    static double notValidAfter(X509* certificate);
    // Basic constraints say CA:TRUE.
    static bool isCA(X509* certificate);

    SecurityWrapper() = default;
};

} // namespace enveloq
