// The content server program as a device and its staff meet it: over TLS verified against the
// root it writes into the deployment folder, through its sign-on page, its authorisation and the
// calls a device makes, and its commands.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <algorithm>
#include <array>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <unzip.h>

#include "testsupport/TempFolder.h"
#include "tools/contentserver/ContentService.h"
#include "tools/contentserver/tests/ServerProgram.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using contentserver_tests::ServerProgram;

constexpr const char* callback = "vitrane-signon%3A%2F%2Fcallback";

std::string base64Decoded(const std::string& text)
{
    std::string bytes(text.size(), '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // The block's length counts the padding's bytes too.
    const auto padding = static_cast<int>(text.size() - text.find_last_not_of('=') - 1);
    bytes.resize(static_cast<std::size_t>(std::max(length - padding, 0)));
    return bytes;
}

// A device's signature of a request: HMAC-SHA256 of "<app id>_<timestamp>" with its secret.
std::string signature(const std::string& appID, const std::string& timestamp, const std::string& secret)
{
    const std::string message = appID + "_" + timestamp;
    std::array<unsigned char, EVP_MAX_MD_SIZE> code{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
        reinterpret_cast<const unsigned char*>(message.data()), message.size(), code.data(), &length);
    return tools::contentserver::base64(std::string_view(reinterpret_cast<const char*>(code.data()), length));
}

struct Device {
    std::string deviceID;
    std::string secret;
    std::string token;

    httplib::Headers headers(bool withToken = true, std::string secretUsed = {}) const
    {
        const auto timestamp = std::to_string(std::time(nullptr));
        httplib::Headers headers{{"X-Vastel-Client-App-ID", "1234"}, {"X-Vastel-Client-Timestamp", timestamp},
            {"X-Vastel-Client-Device-ID", deviceID},
            {"X-Vastel-Client-Access-Key", signature("1234", timestamp, secretUsed.empty() ? secret : secretUsed)}};
        if (withToken)
            headers.emplace("X-Vastel-Client-QVX-Token", token);
        return headers;
    }
};

class ContentServerProgramTest : public ::testing::Test {
protected:
    void SetUp() override { server_ = std::make_unique<ServerProgram>(VITRANE_CONTENTSERVER_PATH, folder_.path(), arguments()); }

    virtual std::vector<std::string> arguments() const
    {
        return {"--package", VITRANE_EXAMPLE_PACKAGE, "--close-at", "23:00", "--check-interval", "20"};
    }

    // A client that verifies the server against the deployment's root and nothing else.
    std::unique_ptr<httplib::SSLClient> client() const
    {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", server_->port());
        client->set_ca_cert_path(server_->rootFile().c_str());
        client->enable_server_certificate_verification(true);
        client->set_follow_location(false);
        return client;
    }

    // The ticket the sign-on page hands the callback for the right password.
    std::string signOn() const
    {
        const auto answer = client()->Post("/signon",
            httplib::Params{{"service", "vitrane-signon://callback"}, {"appID", "1234"},
                {"username", server_->userName()}, {"password", server_->password()}});
        EXPECT_TRUE(answer);
        if (!answer)
            return {};
        EXPECT_EQ(answer->status, 303);
        const auto location = answer->get_header_value("Location");
        const auto start = location.find("ticket=") + 7;
        return base64Decoded(contentserver_tests::percentDecoded(location.substr(start, location.find('&', start) - start)));
    }

    Device authorise(const std::string& ticket) const
    {
        const auto answer = client()->Post("/api/v1/authenticate",
            json::serialize(json::object{{"dsToken", ticket}, {"serialNumber", "C02TEST"}}), "application/json");
        EXPECT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
        if (!answer || answer->status != 200)
            return {};
        const auto body = json::parse(answer->body).as_object();
        const auto& detail = body.at("deviceDetail").as_object();
        return {std::to_string(detail.at("deviceID").as_int64()), json::value_to<std::string>(detail.at("deviceSharedSecretKey")),
            json::value_to<std::string>(body.at("qvxToken"))};
    }

    json::value get(const std::string& path, const Device& device) const
    {
        const auto answer = client()->Get(path.c_str(), device.headers());
        EXPECT_TRUE(answer && answer->status == 200) << path << ": " << (answer ? answer->body : "no answer");
        return answer && answer->status == 200 ? json::parse(answer->body) : json::value();
    }

    testsupport::TempFolder folder_{"content-server-program"};
    std::unique_ptr<ServerProgram> server_;
};

} // namespace

// The deployment folder holds the run's root and the QA profile's certificate, which the root
// signs; a client trusting the root reaches the server, one trusting only the system's roots does
// not.
TEST_F(ContentServerProgramTest, WritesItsRootAndProfileCertificateAndServesOverVerifiedTLS)
{
    const auto profile = server_->deployment() / "profiles" / "Vitrane - QA.cer";
    ASSERT_TRUE(fs::is_regular_file(profile));
    ASSERT_TRUE(fs::is_regular_file(server_->rootFile()));
    // The stand-ins for the corporate roots a deployment installs.
    for (const char* name : {"vastel_corporate_root_ca.pem", "vastel_corporate_root_ca_2.pem"})
        EXPECT_NE(contentserver_tests::readText(server_->deployment() / "roots" / name).find("BEGIN CERTIFICATE"),
            std::string::npos)
            << name;

    const auto der = contentserver_tests::readText(profile);
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
    ASSERT_NE(certificate, nullptr);
    X509_STORE* store = X509_STORE_new();
    ASSERT_EQ(X509_STORE_load_file(store, server_->rootFile().c_str()), 1);
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, certificate, nullptr);
    EXPECT_EQ(X509_verify_cert(context), 1) << X509_verify_cert_error_string(X509_STORE_CTX_get_error(context));
    X509_STORE_CTX_free(context);
    X509_STORE_free(store);
    X509_free(certificate);

    const auto health = client()->Get("/api/v1/authenticate/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 204);

    httplib::SSLClient systemOnly("127.0.0.1", server_->port());
    systemOnly.enable_server_certificate_verification(true);
    const auto refused = systemOnly.Get("/api/v1/authenticate/health");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), httplib::Error::SSLServerVerification);
    EXPECT_TRUE(server_->waitForOutput("GET /api/v1/authenticate/health 204"));
}

// The page is a labelled form; a wrong password shows it again with an error, another callback
// gets no ticket, the right password hands one to the program's callback.
TEST_F(ContentServerProgramTest, SignOnPageAsksAgainOnAWrongPasswordAndRedirectsOnlyToTheProgramsCallback)
{
    const auto page = client()->Get((std::string("/signon?service=") + callback + "&appID=1234").c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find(R"(<label for="username">User name</label>)"), std::string::npos) << page->body;
    EXPECT_NE(page->body.find(R"(<label for="password">Password</label>)"), std::string::npos);
    EXPECT_NE(page->body.find(R"(<input id="password" name="password" type="password")"), std::string::npos);
    EXPECT_EQ(page->body.find("role=\"alert\""), std::string::npos);

    struct Case {
        const char* name;
        std::string service;
        std::string user;
        std::string password;
        int status;
        bool alert;
    };
    const std::vector<Case> cases{
        {"wrong password", "vitrane-signon://callback", server_->userName(), "wrong", 200, true},
        {"wrong user", "vitrane-signon://callback", "someone", server_->password(), 200, true},
        {"other callback", "https://elsewhere.example/", server_->userName(), server_->password(), 400, true},
        {"no callback", "", server_->userName(), server_->password(), 400, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = client()->Post("/signon",
            httplib::Params{{"service", c.service}, {"appID", "1234"}, {"username", c.user}, {"password", c.password}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        EXPECT_FALSE(answer->has_header("Location"));
        EXPECT_EQ(answer->body.find("role=\"alert\"") != std::string::npos, c.alert);
    }

    const auto right = client()->Post("/signon",
        httplib::Params{{"service", "vitrane-signon://callback"}, {"appID", "1234"}, {"username", server_->userName()},
            {"password", server_->password()}});
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, 303);
    const auto location = right->get_header_value("Location");
    EXPECT_TRUE(location.starts_with("vitrane-signon://callback?ticket=")) << location;
    EXPECT_TRUE(location.ends_with("&user=" + server_->userName())) << location;
    // The password is never logged.
    EXPECT_TRUE(server_->waitForOutput("POST /signon 303"));
    const auto log = contentserver_tests::readText(server_->output());
    EXPECT_EQ(log.find(server_->password()), log.rfind(server_->password())) << "printed once, at the start";
}

// A ticket authorises one device once; its calls must be signed with its secret, and the
// token-guarded ones carry its token. Registration hands out the package's archive with its
// digest, served whole and in ranges, made as the program unpacks it.
TEST_F(ContentServerProgramTest, ATicketAuthorisesOnceAndTheDevicesSignatureAndTokenGuardItsCalls)
{
    const auto ticket = signOn();
    ASSERT_TRUE(ticket.starts_with("ST-")) << ticket;
    const auto device = authorise(ticket);
    ASSERT_FALSE(device.token.empty());
    const auto again = client()->Post("/api/v1/authenticate",
        json::serialize(json::object{{"dsToken", ticket}, {"serialNumber", "C02TEST"}}), "application/json");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 401);

    const std::string registration = R"({"storeNumber":"R001","deviceSerialNumber":"C02TEST","deviceOsVersion":"12",)"
                                     R"("devicePartNumber":"Z1","lindrel":false,"planoID":"PLANO-1"})";
    struct Refused {
        const char* name;
        httplib::Headers headers;
    };
    const std::vector<Refused> refused{
        {"unsigned", {{"X-Vastel-Client-QVX-Token", device.token}}},
        {"signed with another secret", device.headers(true, "not-the-secret")},
        {"without its token", device.headers(false)},
        {"with another token", [&] {
             auto headers = device.headers(false);
             headers.emplace("X-Vastel-Client-QVX-Token", "not-the-token");
             return headers;
         }()},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const auto answer = client()->Post("/api/v1/device/register", c.headers, registration, "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 401);
    }
    // A call without a token still needs the signature.
    const auto unsignedStatus = client()->Get("/api/v1/device/status");
    ASSERT_TRUE(unsignedStatus);
    EXPECT_EQ(unsignedStatus->status, 401);
    EXPECT_EQ(get("/api/v1/device/status", Device{device.deviceID, device.secret, ""}).as_object().at(
                  "packageServerNotifyUUID"),
        "package-1");

    const auto registered = client()->Post("/api/v1/device/register", device.headers(), registration, "application/json");
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 200) << registered->body;
    const auto answer = json::parse(registered->body).as_object();
    const auto url = json::value_to<std::string>(answer.at("vastelCDNPackageURL"));
    ASSERT_TRUE(url.starts_with(server_->baseURL() + "/cdn/")) << url;
    const auto path = url.substr(server_->baseURL().size());

    const auto whole = client()->Get(path.c_str());
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->status, 200);
    const auto archive = folder_.path() / "downloaded.zip";
    std::ofstream(archive, std::ios::binary) << whole->body;
    EXPECT_EQ(tools::contentserver::md5Hex(archive), json::value_to<std::string>(answer.at("vastelCDNPackageMD5")));
    const auto range = client()->Get(path.c_str(), httplib::Headers{{"Range", "bytes=10-29"}});
    ASSERT_TRUE(range);
    EXPECT_EQ(range->status, 206);
    EXPECT_EQ(range->body, whole->body.substr(10, 20));

    // Every entry lies in the folder named like the archive, and every file of the package is there.
    unzFile zip = unzOpen64(archive.c_str());
    ASSERT_NE(zip, nullptr);
    std::set<std::string> entries;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        char name[1024];
        unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
        entries.insert(name);
    }
    unzClose(zip);
    const auto stem = fs::path(path).stem().string();
    EXPECT_EQ(stem, "Example");
    for (const auto& entry : entries)
        EXPECT_TRUE(entry.starts_with(stem + "/")) << entry;
    EXPECT_TRUE(entries.contains(stem + "/manifest.json"));
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(VITRANE_EXAMPLE_PACKAGE))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const auto& entry) { return !entry.ends_with("/"); }),
        static_cast<long>(files));

    // The store's hours, the media list and the configuration answer the same device.
    const auto hours = get("/api/v1/stores/R001/hours-per-day", device).as_object();
    EXPECT_EQ(hours.at("days").as_array().at(0).as_object().at("endTime"), 23 * 3600);
    EXPECT_EQ(get("/api/v1/device/configuration", device).as_object().at("verifyContentTimerInterval"), 20);
    EXPECT_TRUE(get("/api/v1/zmm/content", device).is_array());
    EXPECT_TRUE(server_->waitForOutput("POST /api/v1/device/register 200"));
}

// "publish <folder>" makes the next content check find a new package, served at the signed
// address "address" names; "close-at" new store hours.
// Uploaded logs are kept under the server's own names.
TEST_F(ContentServerProgramTest, CommandsPublishANewPackageAndNewHoursAndUploadsAreKept)
{
    const auto device = authorise(signOn());
    const auto before = get("/api/v1/device/status", device).as_object();

    const auto update = folder_.path() / "Example.qvpkg";
    fs::copy(VITRANE_EXAMPLE_PACKAGE, update, fs::copy_options::recursive);
    std::ofstream(update / "extra.txt") << "version 2";
    server_->command("publish " + update.string());
    ASSERT_TRUE(server_->waitForOutput("published PKG-2"));
    server_->command("close-at 00:00");
    ASSERT_TRUE(server_->waitForOutput("the store closes at 00:00"));
    server_->command("publish " + (folder_.path() / "missing").string());
    ASSERT_TRUE(server_->waitForOutput("publish failed: no package folder"));

    const auto after = get("/api/v1/device/status", device).as_object();
    EXPECT_NE(after.at("packageServerNotifyUUID"), before.at("packageServerNotifyUUID"));
    EXPECT_NE(after.at("storeHourServerNotifyUUID"), before.at("storeHourServerNotifyUUID"));
    EXPECT_EQ(after.at("pricingServerNotifyUUID"), before.at("pricingServerNotifyUUID"));
    const auto package = get("/api/v1/device/update/package?notifyUUID=x", device).as_object();
    EXPECT_EQ(package.at("packageId"), "PKG-2");
    EXPECT_NE(json::value_to<std::string>(package.at("vastelCDNPackageURL")).find("/cdn/v2/Example.zip"),
        std::string::npos);
    // The archive is served at its signed address alone; "address" names it.
    server_->command("address");
    ASSERT_TRUE(server_->waitForOutput("archive at /cdn/v2/Example.zip?Expires="));
    const auto output = contentserver_tests::readText(server_->output());
    const auto at = output.find("archive at ") + std::string("archive at ").size();
    const auto address = output.substr(at, output.find('\n', at) - at);
    const auto archive = client()->Get(address);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->status, 200);
    EXPECT_EQ(archive->body.substr(0, 2), "PK");
    const auto unsignedArchive = client()->Get("/cdn/v2/Example.zip");
    ASSERT_TRUE(unsignedArchive);
    EXPECT_EQ(unsignedArchive->status, 403);
    const auto hours = get("/api/v1/device/update/store/hours?notifyUUID=x", device).as_object();
    EXPECT_EQ(hours.at("days").as_array().at(0).as_object().at("endTime"), 0);

    httplib::MultipartFormDataItems parts{{"X-Vastel-Client-Asset-File", "log bytes", "../../escape.zip", "application/zip"}};
    const auto uploaded = client()->Post("/api/v1/logs/system-event", device.headers(false), parts);
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->status, 200);
    EXPECT_EQ(contentserver_tests::readText(server_->uploads() / "system-event-1.zip"), "log bytes");
    EXPECT_FALSE(fs::exists(folder_.path() / "escape.zip"));
    EXPECT_FALSE(fs::exists(server_->uploads().parent_path().parent_path() / "escape.zip"));
}

// A second package given at the start is published once the first device has registered.
class UpdatePackageTest : public ContentServerProgramTest {
protected:
    std::vector<std::string> arguments() const override
    {
        return {"--package", VITRANE_EXAMPLE_PACKAGE, "--update-package", VITRANE_EXAMPLE_PACKAGE};
    }
};

TEST_F(UpdatePackageTest, TheUpdateIsPublishedAfterTheFirstRegistration)
{
    const auto device = authorise(signOn());
    EXPECT_EQ(get("/api/v1/device/status", device).as_object().at("packageServerNotifyUUID"), "package-1");
    const auto registered = client()->Post("/api/v1/device/register", device.headers(),
        R"({"storeNumber":"R001","deviceSerialNumber":"C","deviceOsVersion":"12","devicePartNumber":"Z","lindrel":false})",
        "application/json");
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 200);
    EXPECT_EQ(json::parse(registered->body).as_object().at("packageId"), "PKG-1");
    EXPECT_EQ(get("/api/v1/device/status", device).as_object().at("packageServerNotifyUUID"), "package-2");
}

// The command line's times: HH:MM from 00:00 to 24:00.
TEST(ContentServiceClock, ReadsTimesOfTheDayOnly)
{
    const std::map<std::string, std::optional<int>> cases{{"00:00", 0}, {"23:59", 86340}, {"24:00", 86400},
        {"24:01", std::nullopt}, {"12:60", std::nullopt}, {"7:30", std::nullopt}, {"07:30", 27000},
        {"07-30", std::nullopt}, {"", std::nullopt}, {"ab:cd", std::nullopt}};
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(tools::contentserver::parseClockTime(text), seconds) << text;
}

// What the server gets wrong on purpose, to try a device's failure handling: a refused
// registration, a digest the archive does not have, an archive cut off half-way.
TEST_F(ContentServerProgramTest, FaultsAskedForAreMadeUntilTheyAreEnded)
{
    const auto device = authorise(signOn());
    const std::string registration = R"({"storeNumber":"R001","deviceSerialNumber":"C","deviceOsVersion":"12",)"
                                     R"("devicePartNumber":"Z","lindrel":false})";
    const auto registered = [&] {
        const auto answer = client()->Post("/api/v1/device/register", device.headers(), registration, "application/json");
        EXPECT_TRUE(answer);
        return answer ? std::make_pair(answer->status, answer->body) : std::make_pair(0, std::string());
    };
    const auto [status, body] = registered();
    ASSERT_EQ(status, 200);
    const auto answer = json::parse(body).as_object();
    const auto digest = json::value_to<std::string>(answer.at("vastelCDNPackageMD5"));
    const auto path = json::value_to<std::string>(answer.at("vastelCDNPackageURL")).substr(server_->baseURL().size());
    const auto whole = client()->Get(path.c_str());
    ASSERT_TRUE(whole);

    server_->command("fail registration");
    ASSERT_TRUE(server_->waitForOutput("failing on purpose: registration"));
    EXPECT_EQ(registered().first, 500);

    server_->command("fail digest");
    ASSERT_TRUE(server_->waitForOutput("failing on purpose: digest"));
    const auto [digestStatus, digestBody] = registered();
    ASSERT_EQ(digestStatus, 200);
    const auto wrong = json::value_to<std::string>(json::parse(digestBody).as_object().at("vastelCDNPackageMD5"));
    EXPECT_NE(wrong, digest);
    EXPECT_EQ(wrong.size(), digest.size());
    EXPECT_EQ(client()->Get(path.c_str())->body, whole->body) << "the archive itself is the same";

    server_->command("fail download");
    ASSERT_TRUE(server_->waitForOutput("failing on purpose: download"));
    const auto cut = client()->Get(path.c_str());
    EXPECT_TRUE(!cut || cut->body.size() < whole->body.size()) << "the archive was sent whole";

    server_->command("fail none");
    ASSERT_TRUE(server_->waitForOutput("failing on purpose: none"));
    const auto again = client()->Get(path.c_str());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, whole->body);
    EXPECT_EQ(json::value_to<std::string>(json::parse(registered().second).as_object().at("vastelCDNPackageMD5")), digest);
}

// Started again with --resume on the same folders, the server knows the devices of the earlier run
// by the credentials they were given, serves the packages it published then at the same addresses,
// keeps the deployment's serial number and the names of the uploads it kept; a device that
// authorises now is a new one. Without --resume it starts anew.
TEST_F(ContentServerProgramTest, ResumedItKnowsTheEarlierDevicesAndPackagesAndWithoutItStartsAnew)
{
    const auto device = authorise(signOn());
    const auto update = folder_.path() / "Example.qvpkg";
    fs::copy(VITRANE_EXAMPLE_PACKAGE, update, fs::copy_options::recursive);
    server_->command("publish " + update.string());
    ASSERT_TRUE(server_->waitForOutput("published PKG-2"));
    const auto package = get("/api/v1/device/update/package?notifyUUID=x", device).as_object();
    const auto address
        = json::value_to<std::string>(package.at("vastelCDNPackageURL")).substr(server_->baseURL().size());
    const auto archive = client()->Get(address);
    ASSERT_TRUE(archive && archive->status == 200);
    httplib::MultipartFormDataItems parts{{"X-Vastel-Client-Asset-File", "first", "first.zip", "application/zip"}};
    ASSERT_EQ(client()->Post("/api/v1/logs/system-event", device.headers(false), parts)->status, 200);
    const auto serial = contentserver_tests::readText(server_->deployment() / "serial-number");
    const auto port = server_->port();
    server_->stop();

    server_ = std::make_unique<ServerProgram>(VITRANE_CONTENTSERVER_PATH, folder_.path(),
        std::vector<std::string>{"--package", VITRANE_EXAMPLE_PACKAGE, "--resume"});
    EXPECT_TRUE(server_->waitForOutput("Resumed the state of "));
    EXPECT_EQ(server_->port(), port) << "the device's configuration names the earlier address";
    EXPECT_EQ(
        get("/api/v1/device/configuration", device).at_pointer("/Environments/QA/host"), json::value(server_->host()));
    EXPECT_EQ(contentserver_tests::readText(server_->deployment() / "serial-number"), serial);
    EXPECT_EQ(get("/api/v1/device/status", device).as_object().at("packageServerNotifyUUID"), "package-2");
    const auto again = client()->Get(address);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(again->body, archive->body);
    parts = {{"X-Vastel-Client-Asset-File", "second", "second.zip", "application/zip"}};
    ASSERT_EQ(client()->Post("/api/v1/logs/system-event", device.headers(false), parts)->status, 200);
    EXPECT_EQ(contentserver_tests::readText(server_->uploads() / "system-event-1.zip"), "first");
    EXPECT_EQ(contentserver_tests::readText(server_->uploads() / "system-event-2.zip"), "second");
    const auto newcomer = authorise(signOn());
    EXPECT_NE(newcomer.deviceID, device.deviceID);
    EXPECT_NE(newcomer.secret, device.secret);
    // The state keeps no device's secret or token.
    const auto state = contentserver_tests::readText(folder_.path() / "work" / "state.json");
    for (const auto& credential : {device.secret, device.token, newcomer.secret, newcomer.token})
        EXPECT_EQ(state.find(credential), std::string::npos);
    EXPECT_EQ(fs::status(folder_.path() / "work" / "state.json").permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write);
    server_->stop();

    server_ = std::make_unique<ServerProgram>(VITRANE_CONTENTSERVER_PATH, folder_.path(), arguments());
    const auto refused = client()->Get("/api/v1/device/status", device.headers());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_NE(contentserver_tests::readText(server_->deployment() / "serial-number"), serial);
}

// A state that is not the one the server wrote stops a resumed start with a message: an archive
// named outside the work folder, an archive changed since, a text that is no state.
TEST_F(ContentServerProgramTest, AResumedStartRefusesAStateItDidNotWrite)
{
    authorise(signOn());
    server_->stop();
    const auto stateFile = folder_.path() / "work" / "state.json";
    const auto written = contentserver_tests::readText(stateFile);
    const auto archive = folder_.path() / "work" / "v1" / "Example.zip";
    const auto bytes = contentserver_tests::readText(archive);
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* message;
    };
    const std::vector<Case> cases{
        {"an archive outside",
            [&] {
                auto text = written;
                text.replace(text.find("\"v1/Example.zip\""), 16, "\"v1/../../../outside.zip\"");
                std::ofstream(stateFile, std::ios::trunc) << text;
            },
            "is not one this server wrote"},
        {"a changed archive", [&] { std::ofstream(archive, std::ios::app) << "more"; }, "missing or changed since"},
        {"no state", [&] { std::ofstream(stateFile, std::ios::trunc) << "[1,2"; }, "is not one this server wrote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(stateFile, std::ios::trunc) << written;
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
        c.spoil();
        EXPECT_THROW(ServerProgram(VITRANE_CONTENTSERVER_PATH, folder_.path(),
                         {"--package", VITRANE_EXAMPLE_PACKAGE, "--resume"}),
            std::runtime_error);
        EXPECT_NE(
            contentserver_tests::readText(folder_.path() / "server-output.txt").find(c.message), std::string::npos)
            << contentserver_tests::readText(folder_.path() / "server-output.txt");
    }
}
