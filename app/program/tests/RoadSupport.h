#pragma once

// The program started as a new device of the QA environment against the content server program,
// without the person: the test user of automated runs ("isExecutingTest") signs on with a ticket
// of the server's sign-on page, and the store and package a person would choose in the
// administration window are given as a builder gives them for a preview on the device.

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/configuration/PropertyList.h"
#include "app/program/tests/ProgramTestSupport.h"
#include "foundation/extensions/Base64.h"
#include "testsupport/BlueZStandIn.h"
#include "tools/contentserver/tests/ServerProgram.h"

namespace programtests {

inline constexpr const char* roadStoreNumber = "R001";
inline constexpr const char* roadStoreName = "Vitrane Demo Store";

// A time zone without summer time in which it is now between noon and one o'clock, for the content
// server's store hours (`--timezone`): a closing time minutes ago, or hours ahead, falls on the
// store's today whatever the hour of the run.
struct NoonZone {
    int hoursEast = 0;

    // The zone database names the offset with the sign reversed: "Etc/GMT-3" is UTC+3.
    std::string name() const
    {
        if (hoursEast == 0)
            return "Etc/GMT";
        return (hoursEast > 0 ? "Etc/GMT-" : "Etc/GMT+") + std::to_string(std::abs(hoursEast));
    }
    // The zone's clock `minutes` from now, as "HH:MM".
    std::string clockIn(int minutes) const
    {
        const auto now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        const int at = ((utc.tm_hour + hoursEast) * 60 + utc.tm_min + minutes) % 1440;
        char text[6];
        std::snprintf(text, sizeof text, "%02d:%02d", (at + 1440) % 1440 / 60, (at + 1440) % 60);
        return text;
    }
};
// The zone where it is now noon.
inline NoonZone noonZone()
{
    const auto now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return NoonZone{12 - utc.tm_hour};
}

// A client of the server that trusts only the root the server made.
inline std::unique_ptr<httplib::SSLClient> serverClient(const contentserver_tests::ServerProgram& server)
{
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", server.port());
    client->set_ca_cert_path(server.rootFile().c_str());
    client->enable_server_certificate_verification(true);
    client->set_follow_location(false);
    return client;
}

// A service ticket of the server's sign-on page for its staff user; nothing when the page does not
// hand one out. The server accepts only the tickets its page hands out, so this ticket is the test
// user's name.
inline std::optional<std::string> serverSignOnTicket(const contentserver_tests::ServerProgram& server)
{
    const auto answer = serverClient(server)->Post("/signon",
        httplib::Params{{"service", "vitrane-signon://callback"}, {"appID", "204815"}, {"username", server.userName()},
            {"password", server.password()}});
    if (!answer || answer->status != 303)
        return std::nullopt;
    const auto location = answer->get_header_value("Location");
    const auto at = location.find("ticket=");
    if (at == std::string::npos)
        return std::nullopt;
    const auto end = location.find('&', at);
    const auto encoded
        = contentserver_tests::percentDecoded(location.substr(at + 7, end == std::string::npos ? end : end - at - 7));
    std::string ticket;
    if (!foundation::base64Decode(encoded, ticket))
        return std::nullopt;
    return ticket;
}

// The run's copy of the program's resources in `folder` (made the first time): the shipped
// configuration with the server and its sign-on page for "QA", and the test user that automated
// runs sign on, if any. Answers the folder to name in VITRANE_APP_RESOURCES.
inline fs::path resourcesNamingServer(const fs::path& folder, const contentserver_tests::ServerProgram& server,
    const std::optional<std::string>& testUser)
{
    using vitrane::app::PropertyListValue;
    const auto resources = folder / "VitraneApp_Resources";
    if (!fs::exists(resources)) {
        fs::create_directories(folder);
        fs::copy(fs::path(VITRANE_PROGRAM_PATH).parent_path() / "VitraneApp_Resources", resources,
            fs::copy_options::recursive);
    }
    const auto plist = resources / "Configuration.plist";
    auto read = vitrane::app::readPropertyList(fileText(plist));
    if (!read || !read->get<PropertyListValue::Dictionary>())
        throw std::runtime_error("the program's Configuration.plist cannot be read");
    auto configuration = *read->get<PropertyListValue::Dictionary>();
    auto environments = configuration["Environments"].get<PropertyListValue::Dictionary>()
        ? *configuration["Environments"].get<PropertyListValue::Dictionary>()
        : PropertyListValue::Dictionary{};
    auto qa = environments["QA"].get<PropertyListValue::Dictionary>()
        ? *environments["QA"].get<PropertyListValue::Dictionary>()
        : PropertyListValue::Dictionary{};
    qa["host"] = server.host();
    qa["signOnURL"] = server.baseURL() + "/signon";
    if (testUser)
        qa["signOnTestUserName"] = *testUser;
    else
        qa.erase("signOnTestUserName");
    environments["QA"] = qa;
    configuration["Environments"] = environments;
    const auto text = vitrane::app::xmlPropertyList(configuration);
    if (!text)
        throw std::runtime_error("the run's Configuration.plist cannot be written");
    std::ofstream(plist, std::ios::binary | std::ios::trunc) << *text;
    return folder;
}

// The builder's on-device preview settings in `home`: the server's store, the example package.
inline fs::path writeRoadPreviewSettings(const fs::path& home)
{
    namespace json = boost::json;
    const json::object settings{{"packageID", exampleIdentifier}, {"countryCode2L", "CA"},
        {"storeDisplayName", std::string(roadStoreNumber) + " " + roadStoreName}, {"storeNumber", roadStoreNumber},
        {"isLindrel", false}, {"heroProductMPN", "DEMO1"}, {"accessories", json::array{}}, {"packageName", "Example"}};
    const auto file = home / "preview-settings.json";
    std::ofstream(file, std::ios::binary) << json::serialize(settings);
    return file;
}

// The program's arguments and environment for a new device in `home`, whose preview folder holds
// `package`, with `resources` from resourcesNamingServer().
struct RoadLaunch {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
};
inline RoadLaunch roadLaunch(const fs::path& home, const fs::path& package, const fs::path& resources,
    const contentserver_tests::ServerProgram& server)
{
    const auto settings = writeRoadPreviewSettings(home);
    return RoadLaunch{{"-isBuilderPreviewMode", "YES", "-builderPreviewPackageURL", "file://" + package.string(),
                          "-previewSettingsURL", "file://" + settings.string(), "-selectedEnvironment", "QA",
                          "-isExecutingTest", "YES"},
        {{"VITRANE_APP_RESOURCES", resources.string()}, {"VITRANE_DEPLOYMENT_DIR", server.deployment().string()}}};
}

// A new device's home (`folder`/"home") with the example as a builder leaves it, and the run's
// resources naming the server and its test user, signed on with a ticket of the server's page: the
// launch roadLaunch gives for them; nothing when the page hands out no ticket.
inline std::optional<RoadLaunch> signedOnRoadLaunch(
    const contentserver_tests::ServerProgram& server, const fs::path& folder)
{
    const auto ticket = serverSignOnTicket(server);
    if (!ticket)
        return std::nullopt;
    const auto resources = resourcesNamingServer(folder / "resources", server, ticket);
    const auto home = folder / "home";
    fs::create_directories(home);
    return roadLaunch(home, copyExampleAsBuilderPreview(home), resources, server);
}

// The run command's store bus: a system bus of the test's own with a battery on mains power,
// carrying a Bluetooth adapter (BlueZ) through which the test plays the planogram tablet.
struct StoreBus {
    pid_t process = -1;
    std::string address;
    std::unique_ptr<vitrane::core::testing::BlueZStandIn> bluetooth;

    StoreBus() = default;
    StoreBus(const StoreBus&) = delete;
    StoreBus& operator=(const StoreBus&) = delete;
    ~StoreBus()
    {
        bluetooth.reset();
        if (process > 0)
            stopProgram(process);
    }
};

// Starts the store bus in `folder`, with its adapter.
inline void startStoreBus(StoreBus& bus, const fs::path& folder)
{
    const auto output = folder / "storebus.txt";
    bus.process = launchProgram(VITRANE_STOREBUS_PATH, folder, output, {});
    ASSERT_GT(bus.process, 0);
    ASSERT_TRUE(waitForOutput(output, "Ready", std::chrono::seconds(30))) << fileText(output);
    const auto printed = fileText(output);
    const auto at = printed.find("System bus: ");
    ASSERT_NE(at, std::string::npos) << printed;
    bus.address = printed.substr(at + 12, printed.find('\n', at) - at - 12);
    bus.bluetooth = std::make_unique<vitrane::core::testing::BlueZStandIn>(bus.address, true, "PLANO-1");
    ASSERT_TRUE(bus.bluetooth->ok());
}

} // namespace programtests
