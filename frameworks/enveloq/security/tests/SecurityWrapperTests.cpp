#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <memory>
#include <string>

#include "enveloq/SecurityWrapper.h"
#include "testsupport/certificates/CertificateMaker.h"

using enveloq::CertificateProperty;
using enveloq::SecurityWrapper;
using testsupport::CertificateRequest;
using testsupport::makeCertificate;

namespace {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Certificate = std::unique_ptr<X509, X509Free>;

Certificate readDER(const testsupport::MadeCertificate& made)
{
    const unsigned char* bytes = made.der.data();
    return Certificate(d2i_X509(nullptr, &bytes, static_cast<long>(made.der.size())));
}

// The value of the property with that label and type; empty when there is none.
std::string valueOf(
    const std::vector<CertificateProperty>& properties, const std::string& label, const std::string& type = "string")
{
    for (const auto& property : properties) {
        if (property.at(SecurityWrapper::kSecCertificatePropertyKeyLabel()) == label && property.at("type") == type)
            return property.at(SecurityWrapper::kSecCertificatePropertyKeyValue());
    }
    return {};
}

// A root that signs a leaf, as a server's chain holds them.
class CertificateFacts : public ::testing::Test {
protected:
    void SetUp() override
    {
        CertificateRequest root;
        root.subject = {{"CN", "Kiosk Root"}, {"O", "Vastel Test"}};
        root.issuer = root.subject;
        root.certificateAuthority = true;
        root.keyUsage = std::vector<int>{5, 6};
        root.notAfter = 2'000'000'000;
        rootMade_ = makeCertificate(root);

        CertificateRequest leaf;
        leaf.subject = {{"CN", "device.example"}};
        leaf.serialHex = "0A1B2C";
        leaf.keyUsage = std::vector<int>{0};
        leaf.notBefore = 1'700'000'000;
        leaf.notAfter = 1'800'000'123;
        leaf.subjectAltNames = {"DNS:device.example", "URI:https://device.example/status"};
        leaf.signer = &rootMade_;
        leafMade_ = makeCertificate(leaf);

        root_ = readDER(rootMade_);
        leaf_ = readDER(leafMade_);
        ASSERT_TRUE(root_ && leaf_);
    }

    testsupport::MadeCertificate rootMade_;
    testsupport::MadeCertificate leafMade_;
    Certificate root_;
    Certificate leaf_;
};

} // namespace

TEST_F(CertificateFacts, AuthorityAndEndOfValidity)
{
    EXPECT_TRUE(SecurityWrapper::isCA(root_.get()));
    EXPECT_FALSE(SecurityWrapper::isCA(leaf_.get()));
    EXPECT_FALSE(SecurityWrapper::isCA(nullptr));

    // Seconds since 2001-01-01 00:00:00 UTC.
    EXPECT_EQ(SecurityWrapper::notValidAfter(leaf_.get()), 1'800'000'123.0 - 978'307'200.0);
    EXPECT_EQ(SecurityWrapper::notValidAfter(root_.get()), 2'000'000'000.0 - 978'307'200.0);
    EXPECT_EQ(SecurityWrapper::notValidAfter(nullptr), 0.0);
}

TEST_F(CertificateFacts, PropertiesNameEachFactWithLabelTypeAndValue)
{
    const auto leaf = SecurityWrapper::copyProperties(leaf_.get());
    for (const auto& property : leaf) {
        EXPECT_EQ(property.size(), 3u);
    }
    EXPECT_EQ(valueOf(leaf, "Subject Name"), "CN=device.example");
    EXPECT_EQ(valueOf(leaf, "Issuer Name"), "O=Vastel Test,CN=Kiosk Root");
    EXPECT_EQ(valueOf(leaf, "Serial Number", "data"), "0A1B2C");
    EXPECT_EQ(valueOf(leaf, "Not Valid Before", "date"), "2023-11-14T22:13:20Z");
    EXPECT_EQ(valueOf(leaf, "Not Valid After", "date"), "2027-01-15T08:02:03Z");
    EXPECT_EQ(valueOf(leaf, "Key Usage"), "Digital Signature");
    EXPECT_EQ(valueOf(leaf, "Basic Constraints"), "");
    EXPECT_EQ(valueOf(leaf, "URI", SecurityWrapper::kSecCertificatePropertyTypeURL()), "https://device.example/status");

    const auto root = SecurityWrapper::copyProperties(root_.get());
    EXPECT_EQ(valueOf(root, "Key Usage"), "Key Cert Sign, CRL Sign");
    EXPECT_EQ(valueOf(root, "Basic Constraints"), "CA: TRUE");
    EXPECT_TRUE(SecurityWrapper::copyProperties(nullptr).empty());
}

TEST(CertificateConstants, EachIsOneObjectReadAgain)
{
    struct Row {
        const std::string& (*read)();
        const char* value;
    };
    for (const Row& row : {Row{&SecurityWrapper::kSecCertificatePropertyKeyLabel, "label"},
             Row{&SecurityWrapper::kSecCertificatePropertyKeyValue, "value"},
             Row{&SecurityWrapper::kSecCertificatePropertyTypeURL, "url"}}) {
        EXPECT_EQ(&row.read(), &row.read());
        EXPECT_EQ(row.read(), row.value);
    }
}
