#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/featureflags/CertificateManager.h"
#include "foundation/network/PinningPolicy.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "testsupport/TempFolder.h"
#include "testsupport/certificates/CertificateMaker.h"

namespace certificate_manager_tests {

enum class TestProfile { alpha, beta, gamma, delta };
constexpr auto rawValues(TestProfile)
{
    return foundation::rawValueTable<TestProfile>({{TestProfile::alpha, "alpha"}, {TestProfile::beta, "beta"},
        {TestProfile::gamma, "gamma"}, {TestProfile::delta, "delta"}});
}
std::string_view certificateName(TestProfile profile)
{
    switch (profile) {
    case TestProfile::alpha:
        return "Test - Alpha";
    case TestProfile::beta:
        return "Test - Beta";
    case TestProfile::gamma:
        return "Test - Gamma";
    case TestProfile::delta:
        return "Test - Delta";
    }
    return {};
}

enum class NoProfile {};
constexpr auto rawValues(NoProfile)
{
    return foundation::RawValueTable<NoProfile, std::string_view, 0>{};
}
std::string_view certificateName(NoProfile)
{
    return "none";
}

using foundation::featureflags::CertificateManager;
using foundation::featureflags::OpenSSLTrustEvaluator;
using platform::DispatchTime;
using testsupport::CertificateRequest;
using testsupport::MadeCertificate;
namespace fs = std::filesystem;

// A certificate authority whose certificate is the one anchor of the test's trust store, a
// certificate it signs, one it signed that has expired, and a self-signed one it knows nothing of.
struct Certificates {
    MadeCertificate authority;
    MadeCertificate leaf;
    MadeCertificate expired;
    MadeCertificate unrelated;

    static const Certificates& shared()
    {
        static const Certificates made = [] {
            const auto now = std::time(nullptr);
            Certificates certificates;
            CertificateRequest authority;
            authority.subject = authority.issuer = {{"CN", "Profile Test Authority"}};
            authority.certificateAuthority = true;
            authority.notBefore = now - 86400;
            authority.notAfter = now + 86400 * 30;
            certificates.authority = testsupport::makeCertificate(authority);

            CertificateRequest leaf;
            leaf.subject = {{"CN", "Vitrane - Profile"}};
            leaf.signer = &certificates.authority;
            leaf.notBefore = now - 86400;
            leaf.notAfter = now + 86400;
            leaf.serialHex = "02";
            certificates.leaf = testsupport::makeCertificate(leaf);

            leaf.notAfter = now - 3600;
            leaf.serialHex = "03";
            certificates.expired = testsupport::makeCertificate(leaf);

            CertificateRequest unrelated;
            unrelated.subject = unrelated.issuer = {{"CN", "Somebody Else"}};
            unrelated.certificateAuthority = true;
            unrelated.notBefore = now - 86400;
            unrelated.notAfter = now + 86400;
            certificates.unrelated = testsupport::makeCertificate(unrelated);
            return certificates;
        }();
        return made;
    }
};

class CertificateManagerTest : public ::testing::Test {
protected:
    CertificateManagerTest()
    {
        fs::create_directories(anchors());
        fs::create_directories(resources());
        std::ofstream(anchors() / "authority.pem") << Certificates::shared().authority.pem;
    }

    fs::path anchors() const { return temp_.path() / "anchors"; }
    fs::path resources() const { return temp_.path() / "resources"; }
    std::shared_ptr<const foundation::network::BundleProtocol> bundle() const
    {
        return std::make_shared<foundation::network::DirectoryBundle>(resources());
    }
    template <typename P> CertificateManager<P> manager() const
    {
        return CertificateManager<P>(OpenSSLTrustEvaluator::withAnchors(anchors()));
    }

    void writeResource(std::string_view name, const std::string& bytes) const
    {
        std::ofstream(resources() / (std::string(name) + ".cer"), std::ios::binary) << bytes;
    }
    void writeResource(TestProfile profile, const foundation::Data& der) const
    {
        writeResource(certificateName(profile), std::string(der.begin(), der.end()));
    }

    testsupport::TempFolder temp_{"profiles"};
};

TEST_F(CertificateManagerTest, AProfileIsInstalledExactlyWhenItsCertificateIsTrusted)
{
    const auto& made = Certificates::shared();
    const auto der = [](const MadeCertificate& certificate) {
        return std::string(certificate.der.begin(), certificate.der.end());
    };
    struct Case {
        const char* what;
        std::function<std::string()> bytes; // null: no resource
        bool installed;
    };
    const std::vector<Case> cases{
        {"no resource", nullptr, false},
        {"text in place of a certificate", [] { return std::string("not a certificate\n"); }, false},
        {"an empty file", [] { return std::string(); }, false},
        {"a certificate in PEM form", [&] { return made.leaf.pem; }, false},
        {"a certificate with bytes after it", [&] { return der(made.leaf) + "x"; }, false},
        {"an expired certificate of the authority", [&] { return der(made.expired); }, false},
        {"an unrelated self-signed certificate", [&] { return der(made.unrelated); }, false},
        {"a certificate the authority signed", [&] { return der(made.leaf); }, true},
        {"the authority's own certificate", [&] { return der(made.authority); }, true},
    };
    const auto checker = manager<TestProfile>();
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        fs::remove(resources() / "Test - Beta.cer");
        if (entry.bytes)
            writeResource("Test - Beta", entry.bytes());
        EXPECT_EQ(
            checker.isProfileInstalled(bundle(), TestProfile::beta).wait(DispatchTime::inSeconds(10)), entry.installed);
        EXPECT_EQ(checker.checkIfConfigProfilePresent(bundle(), TestProfile::beta).wait(DispatchTime::inSeconds(10)),
            entry.installed);
    }

    // Without a bundle, or with the anchors gone from the trust store, nothing is installed.
    EXPECT_EQ(checker.isProfileInstalled(nullptr, TestProfile::beta).wait(DispatchTime::inSeconds(10)), false);
    fs::remove(anchors() / "authority.pem");
    EXPECT_EQ(checker.isProfileInstalled(bundle(), TestProfile::beta).wait(DispatchTime::inSeconds(10)), false);
}

TEST_F(CertificateManagerTest, InstalledProfilesComeInDeclarationOrder)
{
    const auto& made = Certificates::shared();
    // Written in the reverse order; gamma has no resource and alpha is not trusted.
    writeResource(TestProfile::delta, made.leaf.der);
    writeResource(TestProfile::beta, made.authority.der);
    writeResource(TestProfile::alpha, made.unrelated.der);

    const auto installed = manager<TestProfile>().installedProfiles(bundle());
    ASSERT_TRUE(installed.isCompleted()); // checked on the calling thread
    EXPECT_EQ(*installed.peek(), (std::vector<TestProfile>{TestProfile::beta, TestProfile::delta}));

    // A bundle without certificate resources has none installed.
    fs::remove_all(resources());
    fs::create_directories(resources());
    EXPECT_TRUE(manager<TestProfile>().installedProfiles(bundle()).peek()->empty());
}

TEST_F(CertificateManagerTest, CheckConfigProfilesAnswersWhetherAnyIsInstalled)
{
    const auto& made = Certificates::shared();
    writeResource(TestProfile::alpha, made.expired.der);
    writeResource(TestProfile::beta, made.unrelated.der);
    writeResource("Test - Gamma", "text");
    const auto checker = manager<TestProfile>();
    EXPECT_EQ(checker.checkConfigProfiles(bundle()).wait(DispatchTime::inSeconds(10)), false);

    writeResource(TestProfile::delta, made.leaf.der);
    EXPECT_EQ(checker.checkConfigProfiles(bundle()).wait(DispatchTime::inSeconds(10)), true);

    std::atomic<int> calls{0};
    std::atomic<bool> answer{false};
    platform::DispatchSemaphore answered(0);
    checker.checkConfigProfiles(bundle(), [&](bool present) {
        answer = present;
        ++calls;
        answered.signal();
    });
    ASSERT_TRUE(answered.wait(DispatchTime::inSeconds(10)));
    EXPECT_TRUE(answer);
    EXPECT_EQ(calls, 1);
}

// The profiles' answers arrive from concurrent tasks: every run completes exactly once (a second
// completion stops the program) with the answer of all four.
TEST_F(CertificateManagerTest, ConcurrentAnswersCompleteTheCheckExactlyOnce)
{
    const auto& made = Certificates::shared();
    writeResource(TestProfile::gamma, made.leaf.der);
    writeResource(TestProfile::alpha, made.unrelated.der);
    const auto checker = manager<TestProfile>();
    std::vector<foundation::Future<bool>> runs;
    for (int run = 0; run < 60; ++run)
        runs.push_back(checker.checkConfigProfiles(bundle()));
    for (const auto& run : runs)
        ASSERT_EQ(run.wait(DispatchTime::inSeconds(20)), true);
}

TEST_F(CertificateManagerTest, AKindWithoutCasesAnswersFalseAtOnce)
{
    const auto checker = manager<NoProfile>();
    const auto answer = checker.checkConfigProfiles(bundle());
    EXPECT_EQ(answer.wait(DispatchTime::inSeconds(5)), false);

    platform::DispatchSemaphore answered(0);
    checker.checkConfigProfiles(bundle(), [&](bool present) {
        EXPECT_FALSE(present);
        answered.signal();
    });
    EXPECT_TRUE(answered.wait(DispatchTime::inSeconds(5)));
    EXPECT_TRUE(checker.installedProfiles(bundle()).peek()->empty());
}

// A root of the system's trust store that is valid now, in DER: what the system store trusts
// whatever folder of anchors is added beside it.
std::optional<foundation::Data> systemRoot()
{
    std::FILE* file = std::fopen(X509_get_default_cert_file(), "r");
    if (!file)
        return std::nullopt;
    std::optional<foundation::Data> found;
    while (X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr)) {
        if (!found && X509_cmp_current_time(X509_get0_notBefore(certificate)) < 0
            && X509_cmp_current_time(X509_get0_notAfter(certificate)) > 0
            && X509_check_issued(certificate, certificate) == X509_V_OK) {
            unsigned char* der = nullptr;
            const int size = i2d_X509(certificate, &der);
            if (size > 0)
                found = foundation::Data(der, der + size);
            OPENSSL_free(der);
        }
        X509_free(certificate);
    }
    std::fclose(file);
    return found;
}

// The program's evaluator takes the system's store and the deployment's roots together; a
// deployment without a roots folder leaves the system's store as it is.
TEST_F(CertificateManagerTest, TheSystemStoreWithAFolderOfAnchorsTrustsBoth)
{
    const auto system = systemRoot();
    ASSERT_TRUE(system) << "no valid root in " << X509_get_default_cert_file();
    const auto& leaf = Certificates::shared().leaf.der;
    const auto trusts = [](const std::shared_ptr<const OpenSSLTrustEvaluator>& evaluator, const foundation::Data& der) {
        const auto trust = evaluator->makeTrust(der);
        return trust && trust->evaluate();
    };
    struct Row {
        const char* name;
        std::shared_ptr<const OpenSSLTrustEvaluator> evaluator;
        bool systemRootTrusted;
        bool leafTrusted;
    };
    const std::vector<Row> table{
        {"the system's store", OpenSSLTrustEvaluator::system(), true, false},
        {"anchors alone", OpenSSLTrustEvaluator::withAnchors(anchors()), false, true},
        {"both", OpenSSLTrustEvaluator::systemWithAnchors(anchors()), true, true},
        {"the system's store, no folder", OpenSSLTrustEvaluator::systemWithAnchors(temp_.path() / "none"), true, false},
    };
    for (const auto& row : table) {
        EXPECT_EQ(trusts(row.evaluator, *system), row.systemRootTrusted) << row.name;
        EXPECT_EQ(trusts(row.evaluator, leaf), row.leafTrusted) << row.name;
    }
}

} // namespace certificate_manager_tests
