#include <gtest/gtest.h>

#include <fstream>

#include "app/configuration/Configuration.h"
#include "app/server/ServerTrust.h"
#include "testsupport/TempFolder.h"
#include "testsupport/certificates/CertificateMaker.h"

namespace fs = std::filesystem;
using vitrane::app::EnvironmentType;

namespace {

void write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace

// Only certificates are taken from a roots file, in their order, whatever lies around them.
TEST(ServerTrust, CertificatesOfAPEMTextAreTakenInOrderAndNothingElse)
{
    const auto chain = testsupport::makeChain();
    const auto& root = chain.root.pem;
    const auto& other = chain.intermediate.pem;
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
    };
    const std::vector<Case> cases{
        {"one", root, root},
        {"two with text around", "# the retailer's roots\n" + root + "\nbetween\n" + other + "trailing", root + other},
        {"a key first", chain.leaf.privateKeyPEM + root, root},
        {"a key alone", chain.leaf.privateKeyPEM, ""},
        {"cut short", root.substr(0, root.size() / 2), ""},
        {"a broken block stops the reading", root + "-----BEGIN CERTIFICATE-----\n!!\n-----END CERTIFICATE-----\n" + other,
            root},
        {"empty", "", ""},
        {"not PEM", "\x01\x02 binary", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vitrane::app::certificatesOfPEM(c.text), c.kept);
    }
}

// The roots folder's "*.pem" files in name order; other files, links and files without a
// certificate are left out.
TEST(ServerTrust, DeploymentRootsAreThePEMFilesOfTheFolder)
{
    testsupport::TempFolder folder("server-trust");
    const auto first = testsupport::makeChain();
    const auto second = testsupport::makeChain();
    const auto roots = folder.path() / "roots";
    write(roots / "b.pem", second.root.pem);
    write(roots / "a.pem", first.root.pem);
    write(roots / "c.crt", first.intermediate.pem);
    write(roots / "d.pem", "no certificate here");
    write(folder.path() / "elsewhere.pem", first.leaf.pem);
    fs::create_symlink(folder.path() / "elsewhere.pem", roots / "e.pem");
    fs::create_directories(roots / "f.pem");

    EXPECT_EQ(vitrane::app::deploymentRootsPEM(roots), first.root.pem + second.root.pem);
    EXPECT_EQ(vitrane::app::deploymentRootsPEM(folder.path() / "missing"), "");
}

// Production trusts the system's roots alone; another environment adds the deployment's roots
// to the system's bundle, and without deployment roots keeps the system's own.
TEST(ServerTrust, OnlyEnvironmentsOutsideProductionAddTheDeploymentRootsToTheSystems)
{
    testsupport::TempFolder folder("server-trust");
    const auto chain = testsupport::makeChain();
    const auto roots = folder.path() / "roots";
    write(roots / "server.pem", chain.root.pem);
    const auto system = folder.path() / "system.crt";
    write(system, "SYSTEM BUNDLE");

    EXPECT_EQ(vitrane::app::serverTrustedRootsPEM(EnvironmentType::production, roots, system), "");
    EXPECT_EQ(vitrane::app::serverTrustedRootsPEM(EnvironmentType::qa, roots, system), "SYSTEM BUNDLE\n" + chain.root.pem);
    EXPECT_EQ(vitrane::app::serverTrustedRootsPEM(EnvironmentType::uat, roots, std::nullopt), chain.root.pem);
    EXPECT_EQ(vitrane::app::serverTrustedRootsPEM(EnvironmentType::qa, folder.path() / "none", system), "");

    EXPECT_EQ(vitrane::app::serverTrustedRootsPEM(EnvironmentType::dev, roots, system), "SYSTEM BUNDLE\n" + chain.root.pem);

    EXPECT_EQ(vitrane::app::systemRootsFile({folder.path() / "missing.crt", system}), system);
    EXPECT_EQ(vitrane::app::systemRootsFile({folder.path() / "missing.crt"}), std::nullopt);
}
