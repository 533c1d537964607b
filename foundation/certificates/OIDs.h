#pragma once

#include <array>
#include <string>
#include <string_view>

#include "foundation/coding/RawValues.h"

namespace foundation {

class DERObject;

// The subject attributes that certificate pinning can compare, by object identifier.
enum class SubjectOID { organizationName, organizationalUnitName, commonName, countryName, stateOrProvinceName };
constexpr auto rawValues(SubjectOID)
{
    return rawValueTable<SubjectOID>({{SubjectOID::organizationName, "2.5.4.10"},
        {SubjectOID::organizationalUnitName, "2.5.4.11"}, {SubjectOID::commonName, "2.5.4.3"},
        {SubjectOID::countryName, "2.5.4.6"}, {SubjectOID::stateOrProvinceName, "2.5.4.8"}});
}

// Well-known object identifiers (the certificate reader does not consult them).
enum class KnownOID {
    etsiQcsCompliance,
    etsiQcsRetentionPeriod,
    etsiQcsQcSSCD,
    dsa,
    ecPublicKey,
    prime256v1,
    ecdsaWithSHA256,
    ecdsaWithSHA512,
    rsaEncryption,
    sha256WithRSAEncryption,
    md5WithRSAEncryption,
    sha1WithRSAEncryption,
    pkcs7Data,
    pkcs7SignedData,
    pkcs7EnvelopedData,
    emailAddress,
    signingCertificateV2,
    contentType,
    messageDigest,
    signingTime,
    certificateTransparencySCTs,
    authorityInfoAccess,
    qcStatements,
    cps,
    serverAuth,
    clientAuth,
    ocsp,
    caIssuers,
    dateOfBirth,
    sha256,
    verisignEVPolicy,
    extendedValidation,
    organizationValidated,
    subjectKeyIdentifier,
    keyUsage,
    subjectAltName,
    issuerAltName,
    basicConstraints,
    cRLDistributionPoints,
    certificatePolicies,
    authorityKeyIdentifier,
    organizationName,
    organizationalUnitName,
    businessCategory,
    commonName,
    surname,
    givenName,
    dnQualifier,
    serialNumber,
    countryName,
    localityName,
    stateOrProvinceName,
    streetAddress,
};
constexpr auto rawValues(KnownOID)
{
    using K = KnownOID;
    return rawValueTable<KnownOID>({
        {K::etsiQcsCompliance, "0.4.0.1862.1.1"},
        {K::etsiQcsRetentionPeriod, "0.4.0.1862.1.3"},
        {K::etsiQcsQcSSCD, "0.4.0.1862.1.4"},
        {K::dsa, "1.2.840.10040.4.1"},
        {K::ecPublicKey, "1.2.840.10045.2.1"},
        {K::prime256v1, "1.2.840.10045.3.1.7"},
        {K::ecdsaWithSHA256, "1.2.840.10045.4.3.2"},
        {K::ecdsaWithSHA512, "1.2.840.10045.4.3.4"},
        {K::rsaEncryption, "1.2.840.113549.1.1.1"},
        {K::sha256WithRSAEncryption, "1.2.840.113549.1.1.11"},
        {K::md5WithRSAEncryption, "1.2.840.113549.1.1.4"},
        {K::sha1WithRSAEncryption, "1.2.840.113549.1.1.5"},
        {K::pkcs7Data, "1.2.840.113549.1.7.1"},
        {K::pkcs7SignedData, "1.2.840.113549.1.7.2"},
        {K::pkcs7EnvelopedData, "1.2.840.113549.1.7.3"},
        {K::emailAddress, "1.2.840.113549.1.9.1"},
        {K::signingCertificateV2, "1.2.840.113549.1.9.16.2.47"},
        {K::contentType, "1.2.840.113549.1.9.3"},
        {K::messageDigest, "1.2.840.113549.1.9.4"},
        {K::signingTime, "1.2.840.113549.1.9.5"},
        {K::certificateTransparencySCTs, "1.3.6.1.4.1.11129.2.4.2"},
        {K::authorityInfoAccess, "1.3.6.1.5.5.7.1.1"},
        {K::qcStatements, "1.3.6.1.5.5.7.1.3"},
        {K::cps, "1.3.6.1.5.5.7.2.1"},
        {K::serverAuth, "1.3.6.1.5.5.7.3.1"},
        {K::clientAuth, "1.3.6.1.5.5.7.3.2"},
        {K::ocsp, "1.3.6.1.5.5.7.48.1"},
        {K::caIssuers, "1.3.6.1.5.5.7.48.2"},
        {K::dateOfBirth, "1.3.6.1.5.5.7.9.1"},
        {K::sha256, "2.16.840.1.101.3.4.2.1"},
        {K::verisignEVPolicy, "2.16.840.1.113733.1.7.23.6"},
        {K::extendedValidation, "2.23.140.1.1"},
        {K::organizationValidated, "2.23.140.1.2.2"},
        {K::subjectKeyIdentifier, "2.5.29.14"},
        {K::keyUsage, "2.5.29.15"},
        {K::subjectAltName, "2.5.29.17"},
        {K::issuerAltName, "2.5.29.18"},
        {K::basicConstraints, "2.5.29.19"},
        {K::cRLDistributionPoints, "2.5.29.31"},
        {K::certificatePolicies, "2.5.29.32"},
        {K::authorityKeyIdentifier, "2.5.29.35"},
        {K::organizationName, "2.5.4.10"},
        {K::organizationalUnitName, "2.5.4.11"},
        {K::businessCategory, "2.5.4.15"},
        {K::commonName, "2.5.4.3"},
        {K::surname, "2.5.4.4"},
        {K::givenName, "2.5.4.42"},
        {K::dnQualifier, "2.5.4.46"},
        {K::serialNumber, "2.5.4.5"},
        {K::countryName, "2.5.4.6"},
        {K::localityName, "2.5.4.7"},
        {K::stateOrProvinceName, "2.5.4.8"},
        {K::streetAddress, "2.5.4.9"},
    });
}

// One attribute type of a distinguished name and its short name in the name's text.
struct ASN1DistinguishedName {
    std::string_view oid;
    std::string_view representation;
};

// The attribute types written in a distinguished-name text, in the order they are written.
inline constexpr std::array<ASN1DistinguishedName, 12> distinguishedNameAttributes{{
    {"2.5.4.3", "CN"},
    {"2.5.4.46", "DNQ"},
    {"2.5.4.5", "SERIALNUMBER"},
    {"2.5.4.42", "GIVENNAME"},
    {"2.5.4.4", "SURNAME"},
    {"2.5.4.11", "OU"},
    {"2.5.4.10", "O"},
    {"2.5.4.9", "STREET"},
    {"2.5.4.7", "L"},
    {"2.5.4.8", "ST"},
    {"2.5.4.6", "C"},
    {"1.2.840.113549.1.9.1", "E"},
}};

// The text value of the first attribute of this type in a Name (the last element of the
// type-and-value sequence that holds the identifier); absent when there is none.
const std::string* attributeValue(const DERObject& name, std::string_view oid);

// "CN=..., O=..., C=..." of a Name: each known attribute type once (its first occurrence), in
// the order of distinguishedNameAttributes; a value holding one of , + = \n < > # ; \ is
// written in double quotes. Empty when the Name holds none of these types.
std::string distinguishedNameText(const DERObject& name);

} // namespace foundation
