#include "enveloq/SecurityWrapper.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <iterator>
#include <memory>
#include <optional>

namespace enveloq {

namespace {

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC, the reference date of validity ends.
constexpr double referenceDateOffset = 978307200;
const std::string typeKey = "type";

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct BasicConstraintsFree {
    void operator()(BASIC_CONSTRAINTS* constraints) const { BASIC_CONSTRAINTS_free(constraints); }
};
struct KeyUsageFree {
    void operator()(ASN1_BIT_STRING* bits) const { ASN1_BIT_STRING_free(bits); }
};
struct GeneralNamesFree {
    void operator()(GENERAL_NAMES* names) const { GENERAL_NAMES_free(names); }
};
struct OpenSSLFree {
    void operator()(char* text) const { OPENSSL_free(text); }
};

std::optional<std::tm> timeOf(const ASN1_TIME* time)
{
    std::tm parts{};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return std::nullopt;
    return parts;
}

std::optional<std::string> isoText(const ASN1_TIME* time)
{
    const auto parts = timeOf(time);
    if (!parts)
        return std::nullopt;
    char text[64];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &*parts) == 0)
        return std::nullopt;
    return std::string(text);
}

std::optional<std::string> nameText(const X509_NAME* name)
{
    if (!name)
        return std::nullopt;
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253) < 0)
        return std::nullopt;
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data ? data : "", length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::optional<std::string> serialText(const ASN1_INTEGER* serial)
{
    if (!serial)
        return std::nullopt;
    BIGNUM* number = ASN1_INTEGER_to_BN(serial, nullptr);
    if (!number)
        return std::nullopt;
    std::unique_ptr<char, OpenSSLFree> hex(BN_bn2hex(number));
    BN_free(number);
    if (!hex)
        return std::nullopt;
    return std::string(hex.get());
}

const char* const keyUsageNames[] = {"Digital Signature", "Non-Repudiation", "Key Encipherment", "Data Encipherment",
    "Key Agreement", "Key Cert Sign", "CRL Sign", "Encipher Only", "Decipher Only"};

void add(std::vector<CertificateProperty>& properties, const std::string& label, const std::string& type,
    const std::optional<std::string>& value)
{
    if (!value)
        return;
    properties.push_back({{SecurityWrapper::kSecCertificatePropertyKeyLabel(), label}, {typeKey, type},
        {SecurityWrapper::kSecCertificatePropertyKeyValue(), *value}});
}

} // namespace

const std::string& SecurityWrapper::kSecCertificatePropertyKeyLabel()
{
    static const std::string constant = "label";
    return constant;
}

const std::string& SecurityWrapper::kSecCertificatePropertyKeyValue()
{
    static const std::string constant = "value";
    return constant;
}

const std::string& SecurityWrapper::kSecCertificatePropertyTypeURL()
{
    static const std::string constant = "url";
    return constant;
}

std::vector<CertificateProperty> SecurityWrapper::copyProperties(X509* certificate)
{
    std::vector<CertificateProperty> properties;
    if (!certificate)
        return properties;
    add(properties, "Subject Name", "string", nameText(X509_get_subject_name(certificate)));
    add(properties, "Issuer Name", "string", nameText(X509_get_issuer_name(certificate)));
    add(properties, "Serial Number", "data", serialText(X509_get0_serialNumber(certificate)));
    add(properties, "Not Valid Before", "date", isoText(X509_get0_notBefore(certificate)));
    add(properties, "Not Valid After", "date", isoText(X509_get0_notAfter(certificate)));

    std::unique_ptr<ASN1_BIT_STRING, KeyUsageFree> usage(
        static_cast<ASN1_BIT_STRING*>(X509_get_ext_d2i(certificate, NID_key_usage, nullptr, nullptr)));
    if (usage) {
        std::string text;
        for (int bit = 0; bit < static_cast<int>(std::size(keyUsageNames)); ++bit) {
            if (ASN1_BIT_STRING_get_bit(usage.get(), bit))
                text += (text.empty() ? "" : ", ") + std::string(keyUsageNames[bit]);
        }
        add(properties, "Key Usage", "string", text);
    }

    std::unique_ptr<BASIC_CONSTRAINTS, BasicConstraintsFree> constraints(
        static_cast<BASIC_CONSTRAINTS*>(X509_get_ext_d2i(certificate, NID_basic_constraints, nullptr, nullptr)));
    if (constraints) {
        std::string text = constraints->ca ? "CA: TRUE" : "CA: FALSE";
        long pathLength = 0;
        if (constraints->pathlen && (pathLength = ASN1_INTEGER_get(constraints->pathlen)) >= 0)
            text += ", path length " + std::to_string(pathLength);
        add(properties, "Basic Constraints", "string", text);
    }

    std::unique_ptr<GENERAL_NAMES, GeneralNamesFree> names(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr)));
    for (int index = 0; names && index < sk_GENERAL_NAME_num(names.get()); ++index) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), index);
        if (name->type != GEN_URI)
            continue;
        const ASN1_IA5STRING* uri = name->d.uniformResourceIdentifier;
        add(properties, "URI", kSecCertificatePropertyTypeURL(),
            std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri)),
                static_cast<std::size_t>(ASN1_STRING_length(uri))));
    }
    return properties;
}

double SecurityWrapper::notValidAfter(X509* certificate)
{
    if (!certificate)
        return 0;
    auto parts = timeOf(X509_get0_notAfter(certificate));
    if (!parts)
        return 0;
    return static_cast<double>(timegm(&*parts)) - referenceDateOffset;
}

bool SecurityWrapper::isCA(X509* certificate)
{
    return certificate && (X509_get_extension_flags(certificate) & EXFLAG_CA) != 0;
}

} // namespace enveloq
