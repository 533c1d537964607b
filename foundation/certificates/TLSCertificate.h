#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/certificates/DERError.h"
#include "foundation/certificates/DERObject.h"
#include "foundation/certificates/OIDs.h"
#include "foundation/certificates/TLSPublicKey.h"
#include "foundation/core/Result.h"

namespace foundation {

// Signature and key algorithm names by object identifier (seven of them).
const std::unordered_map<std::string, std::string>& algorithmNamesByOID();

// One X.509 certificate (RFC 5280) read into a DER tree. Every accessor finds its field by
// its position in the version-3 layout (or by an object identifier) and gives an absent
// result, false or an empty list when the field is not there; nothing is verified.
class TLSCertificate {
public:
    using Date = std::chrono::system_clock::time_point;

    static Result<TLSCertificate, DERError> fromDER(std::span<const std::uint8_t> der);
    // PEM text only: parseError without a "-----BEGIN CERTIFICATE-----" block whose Base64
    // body decodes.
    static Result<TLSCertificate, DERError> fromPEM(std::span<const std::uint8_t> pem);
    // PEM when the bytes are UTF-8 text holding the begin marker, DER otherwise.
    static Result<TLSCertificate, DERError> fromData(std::span<const std::uint8_t> data);

    // The top-level elements read; the first is the certificate.
    const DERObject::List& der() const { return der_; }
    // The to-be-signed part.
    const DERObject& derBlock() const { return *derBlock_; }

    // Strictly between notBefore and notAfter, at the current time of the program's clock.
    bool isCurrentlyValid() const;
    // The stored version plus one (3 for a version-3 certificate).
    std::optional<std::int64_t> version() const;
    // Without leading zero bytes.
    std::optional<Data> serialNumber() const;
    std::optional<Date> notBefore() const;
    std::optional<Date> notAfter() const;
    // The signature bits, without the unused-bits octet.
    std::optional<Data> signature() const;
    std::optional<std::string> signatureAlgorithmName() const;
    std::optional<std::string> signatureAlgorithmOID() const;
    std::optional<std::string> subjectOrganizationalUnit() const;
    std::optional<std::string> subjectOrganization() const;
    std::optional<std::string> subjectCommonName() const;
    std::optional<TLSPublicKey> publicKey() const;
    std::optional<std::string> issuerDistinguishedName() const;
    // The type of the first attribute of each relative distinguished name of the issuer.
    std::vector<std::string> issuerAttributeOIDs() const;
    std::optional<std::string> subjectDistinguishedName() const;
    // Eight flags, the RFC 5280 KeyUsage bits 0 (digitalSignature) to 7 (encipherOnly); empty
    // without the key-usage extension.
    std::vector<bool> keyUsage() const;
    // The text value of the attribute with this dotted identifier in the issuer or subject.
    std::optional<std::string> issuerValue(std::string_view oid) const;
    std::optional<std::string> subjectValue(std::string_view oid) const;
    std::optional<std::string> subjectValue(SubjectOID oid) const { return subjectValue(rawValue(oid)); }

    // The value reached by following the first child down from an element.
    static std::optional<DERValue> firstLeafValue(const DERObject& element);

private:
    TLSCertificate(DERObject::List der, std::shared_ptr<DERObject> derBlock)
        : der_(std::move(der))
        , derBlock_(std::move(derBlock))
    {
    }
    std::optional<std::string> nameValue(std::size_t position, std::string_view oid) const;
    std::optional<std::string> nameText(std::size_t position) const;

    DERObject::List der_;
    std::shared_ptr<DERObject> derBlock_;
};

} // namespace foundation
