#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "content/dataservices/ConfigurationProfile.h"
#include "foundation/featureflags/ActiveConfigurationProfiles.h"
#include "foundation/featureflags/TrustEvaluator.h"
#include "testsupport/TempFolder.h"
#include "testsupport/certificates/CertificateMaker.h"

namespace configuration_profile_tests {

using vitrane::core::ConfigurationProfile;
namespace fs = std::filesystem;

TEST(ConfigurationProfile, RawValuesAndProfileNamesFollowTheTable)
{
    struct Row {
        ConfigurationProfile profile;
        const char* raw;
        const char* name;
    };
    const std::vector<Row> table{{ConfigurationProfile::profile_QA, "qa", "Vitrane - QA"},
        {ConfigurationProfile::profile_QA_Offshore, "qa_offshore", "Vitrane - QA Offshore"},
        {ConfigurationProfile::profile_Developer, "developers", "Vitrane - Developer"},
        {ConfigurationProfile::profile_Quelm, "quelm", "Vitrane - Quelm"}};
    const auto cases = foundation::allCases<ConfigurationProfile>();
    ASSERT_EQ(cases.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(cases[i], table[i].profile);
        EXPECT_EQ(foundation::rawValue(table[i].profile), table[i].raw);
        EXPECT_EQ(foundation::fromRawValue<ConfigurationProfile>(table[i].raw), table[i].profile);
        EXPECT_EQ(vitrane::core::profileName(table[i].profile), table[i].name);
        EXPECT_EQ(std::hash<ConfigurationProfile>()(table[i].profile), std::hash<std::string_view>()(table[i].raw));
    }
    for (const char* unknown : {"QA", "developer", "Developers", "", "qa "})
        EXPECT_EQ(foundation::fromRawValue<ConfigurationProfile>(unknown), std::nullopt) << unknown;

    // It can stand in the feature-flag library's list of active profiles.
    const foundation::featureflags::AnyConfigurationProfile any = ConfigurationProfile::profile_QA_Offshore;
    EXPECT_EQ(any.rawValue(), "qa_offshore");
    EXPECT_EQ(any.certificateName(), "Vitrane - QA Offshore");
}

// A resource folder of profile certificates judged against a trust store of the test's own.
class ConfigurationProfileInstallTest : public ::testing::Test {
protected:
    ConfigurationProfileInstallTest()
    {
        const auto now = std::time(nullptr);
        testsupport::CertificateRequest authority;
        authority.subject = authority.issuer = {{"CN", "Profile Authority"}};
        authority.certificateAuthority = true;
        authority.notBefore = now - 86400;
        authority.notAfter = now + 86400;
        authority_ = testsupport::makeCertificate(authority);
        testsupport::CertificateRequest profile;
        profile.subject = {{"CN", "Profile"}};
        profile.signer = &authority_;
        profile.notBefore = now - 86400;
        profile.notAfter = now + 86400;
        trusted_ = testsupport::makeCertificate(profile);
        authority.subject = authority.issuer = {{"CN", "Stranger"}};
        untrusted_ = testsupport::makeCertificate(authority);

        fs::create_directories(temp_.path() / "anchors");
        fs::create_directories(resources());
        std::ofstream(temp_.path() / "anchors" / "authority.pem") << authority_.pem;
    }

    fs::path resources() const { return temp_.path() / "VitraneCore_VitraneCore.bundle"; }
    void ship(ConfigurationProfile profile, const foundation::Data& der) const
    {
        std::ofstream(resources() / (std::string(vitrane::core::profileName(profile)) + ".cer"), std::ios::binary)
            .write(reinterpret_cast<const char*>(der.data()), static_cast<std::streamsize>(der.size()));
    }
    std::vector<ConfigurationProfile> installed() const
    {
        return *vitrane::core::installedConfigurationProfiles(
            foundation::featureflags::OpenSSLTrustEvaluator::withAnchors(temp_.path() / "anchors"), {resources()})
                    .peek();
    }

    testsupport::TempFolder temp_{"configuration-profiles"};
    testsupport::MadeCertificate authority_;
    testsupport::MadeCertificate trusted_;
    testsupport::MadeCertificate untrusted_;
};

TEST_F(ConfigurationProfileInstallTest, InstalledProfilesComeInTableOrder)
{
    EXPECT_TRUE(installed().empty()); // no certificate resource: none installed
    ship(ConfigurationProfile::profile_Quelm, trusted_.der);
    ship(ConfigurationProfile::profile_QA_Offshore, untrusted_.der);
    ship(ConfigurationProfile::profile_QA, trusted_.der);
    EXPECT_EQ(installed(),
        (std::vector<ConfigurationProfile>{ConfigurationProfile::profile_QA, ConfigurationProfile::profile_Quelm}));
}

// Sets an environment variable for the life of the object, then restores what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value)
        : name_(name)
    {
        if (const char* previous = std::getenv(name))
            previous_ = previous;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (previous_)
            ::setenv(name_, previous_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// The program's own check, as an installation meets it: the deployment folder holds the retailer's
// root (PEM) and profile certificates; the core's resource folder holds others. A certificate
// counts only when it chains to the deployment's root (or a system root), and the deployment's
// certificate of a profile is the one judged when both folders have one.
TEST(ConfigurationProfileDeployment, ProfilesCountWhenTheirCertificateChainsToADeploymentRoot)
{
    const auto now = std::time(nullptr);
    const auto authority = [&](const char* name) {
        testsupport::CertificateRequest request;
        request.subject = request.issuer = {{"CN", name}};
        request.certificateAuthority = true;
        request.notBefore = now - 86400;
        request.notAfter = now + 86400;
        return testsupport::makeCertificate(request);
    };
    const auto retailerRoot = authority("Retailer Root");
    const auto strangerRoot = authority("Stranger Root");
    const auto signedBy = [&](const testsupport::MadeCertificate& signer) {
        testsupport::CertificateRequest request;
        request.subject = {{"CN", "Profile"}};
        request.signer = &signer;
        request.notBefore = now - 86400;
        request.notAfter = now + 86400;
        return testsupport::makeCertificate(request).der;
    };

    testsupport::TempFolder temp("configuration-profile-deployment");
    const auto deployment = temp.path() / "deployment";
    const auto core = temp.path() / "core" / "VitraneCore_VitraneCore.bundle";
    fs::create_directories(deployment / "roots");
    fs::create_directories(deployment / "profiles");
    fs::create_directories(core);
    std::ofstream(deployment / "roots" / "retailer-root.pem") << retailerRoot.pem;
    const auto place = [](const fs::path& folder, ConfigurationProfile profile, const foundation::Data& der) {
        std::ofstream(folder / (std::string(vitrane::core::profileName(profile)) + ".cer"), std::ios::binary)
            .write(reinterpret_cast<const char*>(der.data()), static_cast<std::streamsize>(der.size()));
    };
    struct Row {
        ConfigurationProfile profile;
        std::optional<foundation::Data> inDeployment;
        std::optional<foundation::Data> inCore;
    };
    const std::vector<Row> table{
        {ConfigurationProfile::profile_QA, signedBy(retailerRoot), std::nullopt}, // installed
        {ConfigurationProfile::profile_QA_Offshore, signedBy(strangerRoot), std::nullopt}, // not trusted
        {ConfigurationProfile::profile_Developer, std::nullopt, signedBy(retailerRoot)}, // installed, from the core
        {ConfigurationProfile::profile_Quelm, signedBy(strangerRoot), signedBy(retailerRoot)}, // the deployment's is judged
    };
    for (const auto& row : table) {
        if (row.inDeployment)
            place(deployment / "profiles", row.profile, *row.inDeployment);
        if (row.inCore)
            place(core, row.profile, *row.inCore);
    }

    ScopedVariable deploymentFolder("VITRANE_DEPLOYMENT_DIR", deployment.string());
    ScopedVariable coreFolder("VITRANE_CORE_RESOURCES", core.parent_path().string());
    EXPECT_EQ(vitrane::core::profileCertificateFolders(), (std::vector<fs::path>{deployment / "profiles", core}));
    EXPECT_EQ(*vitrane::core::installedConfigurationProfiles().peek(),
        (std::vector<ConfigurationProfile>{ConfigurationProfile::profile_QA, ConfigurationProfile::profile_Developer}));

    // Without the deployment's root nothing chains to an anchor.
    fs::remove(deployment / "roots" / "retailer-root.pem");
    EXPECT_TRUE(vitrane::core::installedConfigurationProfiles().peek()->empty());
}

} // namespace configuration_profile_tests
