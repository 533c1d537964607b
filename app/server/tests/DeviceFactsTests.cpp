// The serial number a deployment gives a computer that states none, read from a real deployment
// folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "app/server/DeviceFacts.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;
using vitrane::app::deploymentSerialNumber;

TEST(DeploymentSerialNumber, IsTheFirstLineOfTheDeploymentsFileWhenItIsASerialNumber)
{
    struct Case {
        const char* what;
        std::optional<std::string> content; // nothing: no file
        std::optional<std::string> serial;
    };
    const Case cases[] = {
        {"a line", "C02TEST0001\n", "C02TEST0001"},
        {"no line end", "VM-7.a_b", "VM-7.a_b"},
        {"a line end of another system and trailing blanks", "C02TEST0001 \t\r\nsecond\n", "C02TEST0001"},
        {"the longest", std::string(64, 'S') + "\n", std::string(64, 'S')},
        {"too long", std::string(65, 'S') + "\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"an empty first line", "\nC02TEST0001\n", std::nullopt},
        {"a blank inside", "C02 TEST\n", std::nullopt},
        {"a path", "../C02TEST\n", std::nullopt},
        {"not ASCII", "C02T\xc3\xa9ST\n", std::nullopt},
        {"over 4 KiB", "C02TEST0001\n" + std::string(5000, '#'), std::nullopt},
        {"no file", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder deployment("deployment-serial");
        if (c.content)
            std::ofstream(deployment.path() / "serial-number", std::ios::binary) << *c.content;
        EXPECT_EQ(deploymentSerialNumber(deployment.path()), c.serial);
    }
    // A folder of that name is no file.
    testsupport::TempFolder deployment("deployment-serial");
    fs::create_directories(deployment.path() / "serial-number");
    EXPECT_FALSE(deploymentSerialNumber(deployment.path()));
}

// The program's facts: the computer's own serial number, else the one of the deployment folder
// the environment names, read when asked.
TEST(DeploymentSerialNumber, TheSystemsFactsFallBackToTheDeployments)
{
    const auto facts = vitrane::app::DeviceFacts::system();
    std::vector<std::optional<std::string>> seen;
    for (const char* given : {"DEPLOYED-0001", "DEPLOYED-0002"}) {
        testsupport::TempFolder deployment("deployment-serial");
        std::ofstream(deployment.path() / "serial-number") << given << "\n";
        ::setenv("VITRANE_DEPLOYMENT_DIR", deployment.path().c_str(), 1);
        seen.push_back(facts.serialNumber());
        ::unsetenv("VITRANE_DEPLOYMENT_DIR");
    }
    ASSERT_TRUE(seen[0]);
    // A computer that states its own serial number keeps it; else each deployment's is taken.
    if (*seen[0] == "DEPLOYED-0001")
        EXPECT_EQ(seen[1], "DEPLOYED-0002");
    else
        EXPECT_EQ(seen[1], seen[0]);
}
