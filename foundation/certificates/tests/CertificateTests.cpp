#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/certificates/TLSCertificate.h"
#include "platform/time/Clock.h"
#include "testsupport/certificates/CertificateMaker.h"

using namespace foundation;
using namespace testsupport;
using Date = TLSCertificate::Date;

namespace {

Date at(std::time_t seconds)
{
    return Date(std::chrono::seconds(seconds));
}

TLSCertificate read(std::span<const std::uint8_t> bytes)
{
    auto certificate = TLSCertificate::fromData(bytes);
    if (certificate.isFailure())
        throw std::runtime_error("unreadable certificate: " + description(certificate.error()));
    return std::move(certificate).value();
}

std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The reading error of some input, or "read".
std::string outcome(const Result<TLSCertificate, DERError>& result)
{
    return result.isSuccess() ? "read" : description(result.error());
}

} // namespace

TEST(TLSCertificateTests, ReadsTheFieldsFromEveryForm)
{
    CertificateRequest request;
    request.subject = {{"C", "DE"}, {"O", "Acme, Inc"}, {"OU", "Kiosk"}, {"CN", "demo.example"}};
    request.issuer = {{"CN", "Test Root"}, {"O", "Acme"}};
    request.serialHex = "8001";
    request.notAfter = 2'556'144'000; // 2051: written as a GeneralizedTime
    request.keyUsage = std::vector<int>{0, 5};
    const auto made = makeCertificate(request);

    const std::string crlf = replaced(made.pem, "\n", "\r\n");
    const struct {
        const char* form;
        Result<TLSCertificate, DERError> certificate;
    } forms[] = {
        {"DER", TLSCertificate::fromDER(made.der)},
        {"data of DER", TLSCertificate::fromData(made.der)},
        {"PEM", TLSCertificate::fromPEM(dataOf(made.pem))},
        {"data of PEM", TLSCertificate::fromData(dataOf(made.pem))},
        {"data of PEM with CRLF", TLSCertificate::fromData(dataOf(crlf))},
        {"text around PEM", TLSCertificate::fromData(dataOf("Subject: demo\n" + made.pem + "trailing words\n"))},
    };
    for (const auto& [form, result] : forms) {
        SCOPED_TRACE(form);
        ASSERT_TRUE(result.isSuccess());
        const auto& certificate = result.value();
        EXPECT_EQ(certificate.version(), 3);
        EXPECT_EQ(certificate.serialNumber(), (Data{0x80, 0x01}));
        EXPECT_EQ(certificate.notBefore(), at(1'700'000'000));
        EXPECT_EQ(certificate.notAfter(), at(2'556'144'000));
        EXPECT_EQ(certificate.subjectCommonName(), "demo.example");
        EXPECT_EQ(certificate.subjectOrganization(), "Acme, Inc");
        EXPECT_EQ(certificate.subjectOrganizationalUnit(), "Kiosk");
        EXPECT_EQ(certificate.subjectValue(SubjectOID::countryName), "DE");
        EXPECT_EQ(certificate.subjectValue("2.5.4.8"), std::nullopt);
        EXPECT_EQ(certificate.issuerValue("2.5.4.3"), "Test Root");
        EXPECT_EQ(certificate.subjectDistinguishedName(), "CN=demo.example, OU=Kiosk, O=\"Acme, Inc\", C=DE");
        EXPECT_EQ(certificate.issuerDistinguishedName(), "CN=Test Root, O=Acme");
        EXPECT_EQ(certificate.issuerAttributeOIDs(), (std::vector<std::string>{"2.5.4.3", "2.5.4.10"}));
        EXPECT_EQ(certificate.signatureAlgorithmOID(), "1.2.840.10045.4.3.2");
        EXPECT_EQ(certificate.signatureAlgorithmName(), "ecdsaWithSHA256");
        EXPECT_EQ(certificate.signature(), made.signature);
        ASSERT_TRUE(certificate.publicKey());
        EXPECT_EQ(certificate.publicKey()->algorithmOID(), "1.2.840.10045.2.1");
        EXPECT_EQ(certificate.publicKey()->algorithmName(), std::nullopt);
        EXPECT_EQ(certificate.keyUsage(), (std::vector<bool>{true, false, false, false, false, true, false, false}));
        EXPECT_EQ(certificate.der().size(), 1u);
    }
}

TEST(TLSCertificateTests, AlgorithmNames)
{
    const struct {
        CertificateRequest::Key key;
        CertificateRequest::Digest digest;
        std::optional<std::string> signatureName;
        std::string signatureOID;
        std::optional<std::string> keyName;
    } cases[] = {
        {CertificateRequest::Key::rsa, CertificateRequest::Digest::sha256, "sha256WithRSAEncryption",
            "1.2.840.113549.1.1.11", "rsaEncryption"},
        {CertificateRequest::Key::rsa, CertificateRequest::Digest::sha1, "sha1WithRSAEncryption",
            "1.2.840.113549.1.1.5", "rsaEncryption"},
        // ECDSA with SHA-384 has no name here, although its identifier reads.
        {CertificateRequest::Key::ecP384, CertificateRequest::Digest::sha384, std::nullopt, "1.2.840.10045.4.3.3",
            std::nullopt},
    };
    for (const auto& test : cases) {
        CertificateRequest request;
        request.key = test.key;
        request.digest = test.digest;
        const auto certificate = read(makeCertificate(request).der);
        EXPECT_EQ(certificate.signatureAlgorithmName(), test.signatureName);
        EXPECT_EQ(certificate.signatureAlgorithmOID(), test.signatureOID);
        EXPECT_EQ(certificate.publicKey()->algorithmName(), test.keyName);
    }
    EXPECT_EQ(algorithmNamesByOID().size(), 7u);
    EXPECT_EQ(algorithmNamesByOID().at("1.2.840.10045.3.1.7"), "prime256v1");
}

TEST(TLSCertificateTests, ValidityIsStrictlyBetweenTheDates)
{
    const auto certificate = read(makeCertificate({}).der);
    platform::ManualClock clock(at(1'700'000'000));
    platform::ScopedClock scoped(clock);
    const struct {
        std::time_t now;
        bool valid;
    } cases[] = {
        {1'699'999'999, false},
        {1'700'000'000, false},
        {1'700'000'001, true},
        {1'799'999'999, true},
        {1'800'000'000, false},
    };
    for (const auto& test : cases) {
        clock.setNow(at(test.now));
        EXPECT_EQ(certificate.isCurrentlyValid(), test.valid) << test.now;
    }
}

TEST(TLSCertificateTests, KeyUsageFlags)
{
    CertificateRequest request;
    EXPECT_EQ(read(makeCertificate(request).der).keyUsage(), std::vector<bool>{});
    request.keyUsage = std::vector<int>{};
    EXPECT_EQ(read(makeCertificate(request).der).keyUsage(), std::vector<bool>(8, false));
    // decipherOnly (bit 8) is not reported.
    request.keyUsage = std::vector<int>{2, 7, 8};
    EXPECT_EQ(read(makeCertificate(request).der).keyUsage(),
        (std::vector<bool>{false, false, true, false, false, false, false, true}));
}

TEST(TLSCertificateTests, VersionOneReadsEveryPositionOneLater)
{
    CertificateRequest request;
    request.version1 = true;
    request.serialHex = "05";
    const auto certificate = read(makeCertificate(request).der);
    EXPECT_EQ(certificate.version(), 6);
    EXPECT_EQ(certificate.serialNumber(), std::nullopt);
    EXPECT_EQ(certificate.notBefore(), std::nullopt);
    EXPECT_EQ(certificate.subjectCommonName(), std::nullopt);
}

TEST(TLSCertificateTests, IssuerWithoutKnownAttributesHasAnEmptyName)
{
    CertificateRequest request;
    request.issuer = {{"2.5.4.15", "Private Organization"}};
    const auto certificate = read(makeCertificate(request).der);
    EXPECT_EQ(certificate.issuerDistinguishedName(), "");
    EXPECT_EQ(certificate.issuerAttributeOIDs(), std::vector<std::string>{"2.5.4.15"});
}

TEST(TLSCertificateTests, UnreadableInput)
{
    const auto made = makeCertificate({});
    Data withTrailingBytes = made.der;
    withTrailingBytes.insert(withTrailingBytes.end(), {0x02, 0x01, 0x05});
    Data withCRLF = made.der;
    withCRLF.insert(withCRLF.end(), {'\r', '\n'});
    // The first body line of the PEM ends with a space.
    const std::string spaced = replaced(made.pem, "-----BEGIN CERTIFICATE-----\n", "-----BEGIN CERTIFICATE-----\n ");
    const auto firstBodyLineEnd = made.pem.find('\n', made.pem.find('\n') + 1);
    std::string trailingSpace = made.pem;
    trailingSpace.insert(firstBodyLineEnd, " ");
    // The bodies of several blocks make one body.
    std::string split = made.pem;
    split.insert(firstBodyLineEnd + 1, "-----END CERTIFICATE-----\nignored\n-----BEGIN CERTIFICATE-----\n");

    const struct {
        const char* input;
        Data bytes;
        std::string outcome;
    } cases[] = {
        {"PEM body line with a trailing space", dataOf(trailingSpace), "Unable to parse data"},
        {"PEM body line with a leading space", dataOf(spaced), "Unable to parse data"},
        {"marker without a body", dataOf("-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n"),
            "Unable to parse data"},
        {"marker with a body that is not Base64", dataOf("-----BEGIN CERTIFICATE-----\n!!!!\n"),
            "Unable to parse data"},
        {"empty", Data{}, "Unable to parse data"},
        {"an element without children", Data{0x05, 0x00}, "Unable to parse data"},
        // Text without the marker is read as DER: "h" is a constructed tag whose length "e" runs out.
        {"text without a marker", dataOf("hello"), "No buffer space available"},
        {"DER followed by CRLF", withCRLF, "No buffer space available"},
        {"DER followed by an element", withTrailingBytes, "read"},
        {"a body in two blocks", dataOf(split), "read"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(outcome(TLSCertificate::fromData(test.bytes)), test.outcome) << test.input;

    EXPECT_EQ(outcome(TLSCertificate::fromPEM(made.der)), "Unable to parse data");
    EXPECT_EQ(outcome(TLSCertificate::fromPEM(dataOf("caf\xc3\xa9\n" + made.pem))), "Unable to parse data");
    EXPECT_EQ(read(withTrailingBytes).der().size(), 2u);
    EXPECT_EQ(read(withTrailingBytes).subjectCommonName(), "device.example");
}
