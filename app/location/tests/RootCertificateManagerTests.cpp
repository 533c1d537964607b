#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>

#include "app/location/RootCertificateManager.h"
#include "foundation/featureflags/TrustEvaluator.h"
#include "platform/dispatch/DispatchQueue.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/certificates/CertificateMaker.h"

using vitrane::app::CertificateError;
using vitrane::app::RootCertificate;
using vitrane::app::RootCertificateManager;

namespace {

testsupport::MadeCertificate makeRoot(const std::string& name)
{
    const auto now = std::time(nullptr);
    testsupport::CertificateRequest request;
    request.subject = {{"CN", name}};
    request.issuer = {{"CN", name}};
    request.notBefore = now - 86'400;
    request.notAfter = now + 86'400 * 30;
    request.certificateAuthority = true;
    return testsupport::makeCertificate(request);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class RootCertificateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(resources());
        std::filesystem::create_directories(anchors());
    }
    std::filesystem::path resources() const { return folder_.path() / "resources"; }
    std::filesystem::path anchors() const { return folder_.path() / "anchors"; }

    // Ships the root among the resources (in DER) and, when trusted, installs it in the store.
    void place(const testsupport::MadeCertificate& root, const char* resourceName, bool shipped, bool trusted)
    {
        if (shipped)
            writeFile(
                resources() / (std::string(resourceName) + ".cer"), std::string(root.der.begin(), root.der.end()));
        if (trusted)
            writeFile(anchors() / (std::string(resourceName) + ".pem"), root.pem);
    }

    RootCertificateManager::CheckResult check(int* calls, bool* onMain)
    {
        RootCertificateManager manager(
            resources(), foundation::featureflags::OpenSSLTrustEvaluator::withAnchors(anchors()));
        std::optional<RootCertificateManager::CheckResult> result;
        manager.checkRootCertificates([&](RootCertificateManager::CheckResult answer) {
            ++*calls;
            *onMain = platform::DispatchQueue::isMainThread();
            result = std::move(answer);
        });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return result.has_value(); }));
        testsupport::drainMainLoop();
        return result.value_or(RootCertificateManager::CheckResult::success({}));
    }

    testsupport::TempFolder folder_{"rootcerts"};
};

} // namespace

TEST(RootCertificate, RawValuesAndDisplayNames)
{
    EXPECT_EQ(vitrane::app::rawValue(RootCertificate::corporateRootCA), "vastel_corporate_root_ca");
    EXPECT_EQ(vitrane::app::rawValue(RootCertificate::corporateRootCA2), "vastel_corporate_root_ca_2");
    EXPECT_EQ(vitrane::app::displayNames({RootCertificate::corporateRootCA2, RootCertificate::corporateRootCA}),
        "Vastel Corporate Root CA 2\nVastel Corporate Root CA");
}

TEST_F(RootCertificateCheckTest, MissingRootsAreListedAndTheCheckCompletesOnceOnTheMainQueue)
{
    const auto first = makeRoot("Corporate Root One");
    const auto second = makeRoot("Corporate Root Two");
    struct Case {
        const char* what;
        bool secondShipped;
        bool secondTrusted;
        bool firstTrusted;
    };
    const std::vector<Case> cases{
        {"both trusted", true, true, true},
        {"the second not installed", true, false, true},
        {"the second's resource missing", false, true, true},
        {"neither installed", true, false, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        std::filesystem::remove_all(resources());
        std::filesystem::remove_all(anchors());
        SetUp();
        place(first, "vastel_corporate_root_ca", true, entry.firstTrusted);
        place(second, "vastel_corporate_root_ca_2", entry.secondShipped, entry.secondTrusted);
        int calls = 0;
        bool onMain = false;
        const auto result = check(&calls, &onMain);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMain);
        std::vector<RootCertificate> missing;
        if (!entry.firstTrusted)
            missing.push_back(RootCertificate::corporateRootCA);
        if (!entry.secondShipped || !entry.secondTrusted)
            missing.push_back(RootCertificate::corporateRootCA2);
        if (missing.empty()) {
            EXPECT_TRUE(result.isSuccess());
            continue;
        }
        ASSERT_TRUE(result.isFailure());
        // The list is in the order the evaluations finished.
        auto listed = result.error().certificates;
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, missing);
        if (missing.size() == 1) {
            EXPECT_EQ(result.error(), CertificateError::notInstalled({RootCertificate::corporateRootCA2}));
        }
    }
}

// The program's own check: the roots a deployment installed in its roots folder (PEM) are trusted
// there, without the system's store knowing them; a root it lacks is missing.
TEST_F(RootCertificateCheckTest, TheProgramTrustsTheRootsItsDeploymentInstalled)
{
    const auto deployment = folder_.path() / "deployment";
    std::filesystem::create_directories(deployment / "roots");
    const char* previous = std::getenv("VITRANE_DEPLOYMENT_DIR");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("VITRANE_DEPLOYMENT_DIR", deployment.c_str(), 1);
    writeFile(deployment / "roots" / "vastel_corporate_root_ca.pem", makeRoot("Corporate Root One").pem);

    const auto check = [] {
        const RootCertificateManager manager;
        std::optional<RootCertificateManager::CheckResult> result;
        manager.checkRootCertificates([&](RootCertificateManager::CheckResult answer) { result = std::move(answer); });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return result.has_value(); }));
        return result.value_or(RootCertificateManager::CheckResult::success({}));
    };
    const auto withOne = check();
    ASSERT_TRUE(withOne.isFailure());
    EXPECT_EQ(withOne.error(), CertificateError::notInstalled({RootCertificate::corporateRootCA2}));

    writeFile(deployment / "roots" / "vastel_corporate_root_ca_2.pem", makeRoot("Corporate Root Two").pem);
    EXPECT_TRUE(check().isSuccess());

    // A file that holds no certificate installs nothing.
    writeFile(deployment / "roots" / "vastel_corporate_root_ca_2.pem", "not a certificate");
    EXPECT_TRUE(check().isFailure());

    if (saved)
        ::setenv("VITRANE_DEPLOYMENT_DIR", saved->c_str(), 1);
    else
        ::unsetenv("VITRANE_DEPLOYMENT_DIR");
}
