#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "frameworks/tamselkit/device/DeviceFacts.h"
#include "tamselkit/TMKDevice.h"
#include "testsupport/NetworkManagerStandIn.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempFolder.h"

using tamselkit::detail::DeviceEnvironment;
using tamselkit::detail::DeviceFacts;
using tamselkit::detail::InterfaceAddress;
using testsupport::NetworkManagerStandIn;

namespace {

// A machine whose firmware facts are files in a folder of the test's own.
class DeviceFactsTest : public ::testing::Test {
protected:
    DeviceEnvironment environment() const
    {
        DeviceEnvironment environment;
        environment.root = root_.path();
        environment.busAddress = "unix:path=/nonexistent/bus";
        return environment;
    }
    void writeFact(const char* name, const std::string& text) const
    {
        const auto folder = root_.path() / "sys/class/dmi/id";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name) << text;
    }

private:
    testsupport::TempFolder root_;
};

} // namespace

TEST_F(DeviceFactsTest, SerialNumberIsLookedUpOnceWithItsFallback)
{
    DeviceFacts missing(environment());
    EXPECT_EQ(missing.serialNumber(), "UNKNOWN");
    writeFact("product_serial", "C02XK1ABJGH5\n");
    EXPECT_EQ(missing.serialNumber(), "UNKNOWN"); // the fallback is cached like a value

    DeviceFacts present(environment());
    EXPECT_EQ(present.serialNumber(), "C02XK1ABJGH5");
    writeFact("product_serial", "OTHER\n");
    EXPECT_EQ(present.serialNumber(), "C02XK1ABJGH5");
}

TEST_F(DeviceFactsTest, ModelIdentifierAndProductName)
{
    DeviceFacts none(environment());
    EXPECT_EQ(none.productType(), "UNKNOWN");
    EXPECT_EQ(none.deviceType(), "Orvek");

    writeFact("product_name", "Model12,3\n");
    DeviceFacts facts(environment());
    EXPECT_EQ(facts.productName(), "Model12_3");
    // The first productName filled productType's slot too.
    writeFact("product_name", "Model99,9\n");
    EXPECT_EQ(facts.productType(), "Model12_3");
    EXPECT_EQ(facts.productName(), "Model12_3");
}

TEST_F(DeviceFactsTest, ConcurrentFirstCallsAgree)
{
    // Texts longer than a string keeps inline: a racing write would free what another thread reads.
    writeFact("product_name", "Model12,3 of the first series of this machine\n");
    writeFact("product_serial", "SERIAL-0123456789-ABCDEFGHIJ-0123456789\n");
    const std::string expected
        = "Model12_3 of the first series of this machine/SERIAL-0123456789-ABCDEFGHIJ-0123456789/Orvek";
    for (int round = 0; round < 50; ++round) {
        DeviceFacts facts(environment());
        std::vector<std::string> seen(8);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            threads.emplace_back([&facts, &seen, &go, i] {
                while (!go.load()) { }
                seen[i] = (i % 2 ? facts.productName() : facts.productType()) + "/" + facts.serialNumber() + "/"
                    + facts.deviceType();
            });
        }
        go = true;
        for (auto& thread : threads) {
            thread.join();
        }
        for (const auto& text : seen) {
            ASSERT_EQ(text, expected);
        }
    }
}

TEST_F(DeviceFactsTest, WifiFactsFromNetworkManager)
{
    // A bus of the test's own: on the shared session bus another suite's stand-in may hold the name.
    const testsupport::PrivateBus privateBus;
    const std::string& bus = privateBus.address();
    ASSERT_FALSE(bus.empty());
    struct Row {
        std::optional<NetworkManagerStandIn::Wifi> wifi;
        const char* address;
        const char* network;
    };
    for (const Row& row : {
             Row{NetworkManagerStandIn::Wifi{"3C:22:FB:01:02:03", "Store Wi-Fi"}, "3C:22:FB:01:02:03", "Store Wi-Fi"},
             Row{NetworkManagerStandIn::Wifi{"3C:22:FB:01:02:03", std::nullopt}, "3C:22:FB:01:02:03", ""},
             Row{std::nullopt, "UNKNOWN", ""}, // no Wi-Fi device
         }) {
        NetworkManagerStandIn manager(row.wifi, bus);
        ASSERT_TRUE(manager.ok());
        auto environment = this->environment();
        environment.busAddress = bus;
        DeviceFacts facts(environment);
        EXPECT_EQ(facts.zudAddress(), row.address);
        EXPECT_EQ(facts.wifiSSID(), row.network);
    }
    DeviceFacts nobody(environment()); // no NetworkManager at all
    EXPECT_EQ(nobody.zudAddress(), "UNKNOWN");
    EXPECT_EQ(nobody.wifiSSID(), "");
}

namespace {

InterfaceAddress entry(unsigned flags, const char* text = nullptr, std::uint32_t scope = 0)
{
    InterfaceAddress result;
    result.flags = flags;
    if (!text) {
        return result;
    }
    sockaddr_storage storage{};
    if (std::strchr(text, ':')) {
        auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
        address->sin6_family = AF_INET6;
        address->sin6_scope_id = scope;
        inet_pton(AF_INET6, text, &address->sin6_addr);
    } else {
        auto* address = reinterpret_cast<sockaddr_in*>(&storage);
        address->sin_family = AF_INET;
        inet_pton(AF_INET, text, &address->sin_addr);
    }
    result.address = storage;
    return result;
}

} // namespace

TEST(DeviceAddresses, TakesInterfacesThatAreUpRunningAndNotLoopback)
{
    constexpr unsigned up = IFF_UP, running = IFF_RUNNING, loopback = IFF_LOOPBACK;
    const unsigned lo = if_nametoindex("lo");
    const std::vector<InterfaceAddress> loopbackOnly
        = {entry(up | running | loopback, "127.0.0.1"), entry(up | running | loopback, "::1")};
    const std::vector<InterfaceAddress> mixed = {
        entry(up | running | loopback, "127.0.0.1"),
        entry(running, "10.0.0.1"), // down
        entry(up, "10.0.0.2"), // not running
        entry(up | running), // no address
        entry(up | running, "fe80::1", lo),
        entry(up | running, "192.168.1.20"),
        entry(up | running, "2001:db8::5"),
        entry(up | running | IFF_BROADCAST | IFF_MULTICAST, "172.16.0.9"),
    };
    struct Row {
        const std::vector<InterfaceAddress>* entries; // null: the system cannot list them
        int family;
        std::vector<std::string> expected;
    };
    for (const Row& row : {
             Row{&loopbackOnly, AF_INET, {}},
             Row{&loopbackOnly, AF_INET6, {}},
             Row{&mixed, AF_INET, {"192.168.1.20", "172.16.0.9"}},
             Row{&mixed, AF_INET6, {"fe80::1%lo", "2001:db8::5"}}, // link-local kept with its scope, in order
             Row{&mixed, 30, {}}, // AF_TIPC on this system, not IPv6
             Row{nullptr, AF_INET, {}},
         }) {
        DeviceEnvironment environment;
        const auto* entries = row.entries;
        environment.addresses = [entries]() -> std::optional<std::vector<InterfaceAddress>> {
            if (!entries) {
                return std::nullopt;
            }
            return *entries;
        };
        DeviceFacts facts(environment);
        EXPECT_EQ(facts.localIPAddresses(row.family), row.expected) << row.family;
        EXPECT_EQ(facts.primaryAddress(row.family),
            row.expected.empty() ? std::nullopt : std::optional<std::string>(row.expected.front()));
    }
}

TEST(TMKDevice, AnswersOnThisMachine)
{
    EXPECT_EQ(&tamselkit::TMKDevice::sharedManager(), &tamselkit::TMKDevice::sharedManager());
    EXPECT_EQ(tamselkit::TMKDevice::deviceType(), "Orvek");
    EXPECT_EQ(tamselkit::TMKDevice::wifiRSSI(), 0);
    EXPECT_FALSE(tamselkit::TMKDevice::serialNumber().empty());
    EXPECT_EQ(tamselkit::TMKDevice::productName(), tamselkit::TMKDevice::productType());
    for (int family : {AF_INET, AF_INET6}) {
        for (const auto& address : tamselkit::TMKDevice::localIPAddressesWithInterface(family)) {
            EXPECT_NE(address, "127.0.0.1");
            EXPECT_NE(address, "::1");
        }
    }
    EXPECT_EQ(tamselkit::TMKDevice::primaryIPV4Address().has_value(),
        !tamselkit::TMKDevice::localIPAddressesWithInterface(AF_INET).empty());
}
