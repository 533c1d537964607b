#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "foundation/device/Device.h"
#include "testsupport/NetworkManagerStandIn.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempFolder.h"

using namespace foundation;

TEST(Device, VersionsAlwaysHaveThreeNumbers)
{
    struct Row {
        const char* input;
        const char* expected;
    };
    for (const Row& row : {Row{"12", "12.0.0"}, Row{"14.5", "14.5.0"}, Row{"14.5.1", "14.5.1"},
             Row{"6.1.0-18-amd64", "6.1.0"}, Row{"22.04.3.9", "22.4.3"}, Row{"", "0.0.0"}, Row{"rolling", "0.0.0"}}) {
        EXPECT_EQ(Device::formatVersion(row.input), row.expected) << row.input;
    }
    std::string version = Device::operatingSystemVersion();
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    EXPECT_FALSE(Device::name().empty());
}

TEST(Device, VersionIsTheFullestTheSystemStates)
{
    struct Row {
        const char* osRelease;
        const char* debianVersion; // null: no such file
        const char* expected;
    };
    for (const Row& row : {
             Row{"VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n", "12.11\n", "12.11.0"},
             Row{"VERSION_ID=\"12\"\n", "12.4.1", "12.4.1"},
             Row{"VERSION_ID=\"12\"\n", nullptr, "12.0.0"},
             Row{"VERSION_ID=\"13\"\n", "trixie/sid\n", "13.0.0"}, // a testing release names no number
             Row{"VERSION_ID=\"12\"\n", "13.1\n", "12.0.0"}, // another release: os-release holds
             Row{"VERSION_ID=\"22.04\"\nVERSION=\"22.04.3 LTS (Jammy Jellyfish)\"\n", "bookworm/sid\n", "22.4.3"},
             Row{"VERSION_ID=39\n", nullptr, "39.0.0"},
         }) {
        testsupport::TempFolder root;
        std::filesystem::create_directories(root.path() / "etc");
        std::ofstream(root.path() / "etc/os-release") << "NAME=\"Some Linux\"\n" << row.osRelease;
        if (row.debianVersion) {
            std::ofstream(root.path() / "etc/debian_version") << row.debianVersion;
        }
        EXPECT_EQ(Device::operatingSystemVersion(root.path().string()), row.expected) << row.osRelease;
    }

    // This machine: a Debian system states its point release in /etc/debian_version.
    std::ifstream debian("/etc/debian_version");
    std::string stated;
    if (std::getline(debian, stated) && !stated.empty() && std::isdigit(static_cast<unsigned char>(stated[0]))) {
        EXPECT_EQ(Device::operatingSystemVersion(), Device::formatVersion(stated));
    }
}

using testsupport::NetworkManagerStandIn;

TEST(Device, WifiFactsComeFromNetworkManager)
{
    // A bus of the test's own: on the shared session bus another suite's stand-in may hold the name.
    const testsupport::PrivateBus privateBus;
    const std::string& bus = privateBus.address();
    ASSERT_FALSE(bus.empty());
    EXPECT_EQ(Device::wifiNetworkName(bus), ""); // nobody answers: no network
    struct Row {
        std::optional<NetworkManagerStandIn::Wifi> wifi;
        const char* name;
        const char* address;
    };
    for (const Row& row : {
             Row{NetworkManagerStandIn::Wifi{"AA:BB:CC:00:11:22", "Store Wi-Fi"}, "Store Wi-Fi", "AA:BB:CC:00:11:22"},
             Row{NetworkManagerStandIn::Wifi{"AA:BB:CC:00:11:22", std::nullopt}, "", "AA:BB:CC:00:11:22"}, // not joined
             Row{NetworkManagerStandIn::Wifi{"AA:BB:CC:00:11:22", "\xff\xfe"}, "", "AA:BB:CC:00:11:22"}, // not text
             Row{std::nullopt, "", ""}, // wired only
         }) {
        NetworkManagerStandIn manager(row.wifi, bus);
        ASSERT_TRUE(manager.ok());
        EXPECT_EQ(Device::wifiNetworkName(bus), row.name) << row.name;
        EXPECT_EQ(Device::wifiHardwareAddress(bus), row.address) << row.name;
    }
    EXPECT_EQ(Device::wifiNetworkName("unix:path=/nonexistent/bus"), "");
    EXPECT_EQ(Device::wifiHardwareAddress("unix:path=/nonexistent/bus"), "");
}
