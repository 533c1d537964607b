// The start of a new device against the content server program (tools/contentserver), as a
// newcomer runs it: the program's sessions trust it through the deployment folder it fills, the
// staff sign on through its page, and the device authorises, fetches its configuration, registers,
// downloads and installs the package the server was started with.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include <httplib.h>

#include "app/bootstrap/PackageDownloadManager.h"
#include "app/configuration/PropertyList.h"
#include "app/document/Document.h"
#include "app/essentials/ProductSet.h"
#include "app/folders/AppFolder.h"
#include "app/lifecycle/tests/StartupTestSupport.h"
#include "app/planogram/ProductManager.h"
#include "app/registration/RegistrationManager.h"
#include "app/server/DeviceEndpoints.h"
#include "app/session/Session.h"
#include "app/store/StoreManager.h"
#include "app/store/StoreStatusManager.h"
#include "content/archive/tests/ArchiveTestSupport.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/model/QuelmProject.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "foundation/coding/Coding.h"
#include "foundation/featureflags/TrustEvaluator.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/time/Clock.h"
#include "testsupport/certificates/CertificateMaker.h"
#include "tools/contentserver/tests/ServerProgram.h"

namespace {

namespace fs = std::filesystem;
using contentserver_tests::ServerProgram;
using startup_tests::StartupFixture;
using vitrane::app::Lifecycle;

// Signs staff on as the program's sign-on window does: the server's page, filled with the
// credentials the server printed, answers with a redirect to the callback carrying the ticket
// (Base64, authType 0) and the user name.
class FormSignOnClient final : public vitrane::app::SignOnClient {
public:
    FormSignOnClient(const ServerProgram& server, std::string password)
        : port_(server.port())
        , root_(server.rootFile())
        , user_(server.userName())
        , password_(std::move(password))
    {
    }
    int requests = 0;

    void authenticate(const vitrane::app::SignOnRequest& request, Completion completion) override
    {
        ++requests;
        httplib::SSLClient client("127.0.0.1", port_);
        client.set_ca_cert_path(root_.c_str());
        client.enable_server_certificate_verification(true);
        const auto answer = client.Post("/signon",
            httplib::Params{{"service", "vitrane-signon://callback"}, {"appID", std::to_string(request.appID)},
                {"username", user_}, {"password", password_}});
        vitrane::app::SignOnResponse response;
        const auto location = answer ? answer->get_header_value("Location") : std::string();
        const auto ticket = location.find("ticket=");
        const auto user = location.find("&user=");
        if (!answer || answer->status != 303 || ticket == std::string::npos || user == std::string::npos) {
            response.error = vitrane::app::SignOnError{"FormSignOn", -99999,
                answer ? "the sign-on page answered " + std::to_string(answer->status) : "no page"};
        } else {
            response.serviceTicket
                = contentserver_tests::percentDecoded(location.substr(ticket + 7, user - ticket - 7), true);
            response.userName = contentserver_tests::percentDecoded(location.substr(user + 6), true);
            response.authType = 0;
        }
        completion(std::move(response));
    }

private:
    int port_;
    fs::path root_;
    std::string user_;
    std::string password_;
};

class ServerProgramRoadTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        writeServedPackage(served());
        program_ = std::make_unique<ServerProgram>(VITRANE_CONTENTSERVER_PATH, temp_.path() / "server",
            std::vector<std::string>{"--package", served().string(), "--check-interval", "20"});
        // The program's configuration names the server for both environments.
        using Dictionary = vitrane::app::PropertyListValue::Dictionary;
        const Dictionary shipped{{"Environments",
            Dictionary{
                {"PROD", Dictionary{{"host", program_->host()}}}, {"QA", Dictionary{{"host", program_->host()}}}}}};
        const auto text = vitrane::app::xmlPropertyList(shipped);
        ASSERT_TRUE(text);
        std::ofstream(temp_.path() / "resources" / "Configuration.plist", std::ios::binary) << *text;
        setenv("VITRANE_DEPLOYMENT_DIR", program_->deployment().c_str(), 1);
    }
    // Not in TearDown, which startAfresh() runs between the cases of a test.
    ~ServerProgramRoadTest() override { unsetenv("VITRANE_DEPLOYMENT_DIR"); }

    // The fixture's collaborators with the program's own network session and downloads (made
    // from the environment and the deployment folder), its folders in the fixture's folder.
    Lifecycle::Collaborators programCollaborators()
    {
        auto given = collaborators();
        given.makeNetworkManager = nullptr;
        given.cdnConfiguration.reset();
        given.folder = [root = temp_.path()](vitrane::app::AppFolder kind) { return root / subPath(kind); };
        given.installedPackageURL = [root = temp_.path()]() -> std::optional<fs::path> {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(root / "packages", error)) {
                if (entry.path().extension() == ".qvpkg")
                    return entry.path();
            }
            return std::nullopt;
        };
        given.cachesFolder = temp_.path() / "cache";
        given.signOnClient = signOnClient_;
        // The retailer's two corporate roots, which outside production must be trusted here: made
        // for the test, and the only anchors of the check.
        const auto corporate = temp_.path() / "corporate";
        const auto anchors = temp_.path() / "corporate-anchors";
        fs::create_directories(corporate);
        fs::create_directories(anchors);
        for (const char* name : {"vastel_corporate_root_ca", "vastel_corporate_root_ca_2"}) {
            testsupport::CertificateRequest request;
            request.subject = {{"CN", name}};
            request.issuer = request.subject;
            request.certificateAuthority = true;
            request.notBefore = std::time(nullptr) - 3600;
            request.notAfter = std::time(nullptr) + 3600;
            const auto made = testsupport::makeCertificate(request);
            std::ofstream(corporate / (std::string(name) + ".cer"), std::ios::binary)
                .write(reinterpret_cast<const char*>(made.der.data()), static_cast<std::streamsize>(made.der.size()));
            std::ofstream(anchors / (std::string(name) + ".pem")) << made.pem;
        }
        given.certificateManager = std::make_shared<vitrane::app::RootCertificateManager>(
            corporate, foundation::featureflags::OpenSSLTrustEvaluator::withAnchors(anchors));
        return given;
    }

    // The package the server hands out: written by the package writer for the server's store, with
    // the project its prices are asked for (a registration without one fails at the prices), under
    // a new identifier each time. Answers the identifier.
    fs::path served() const { return temp_.path() / "sources" / "Demo.qvpkg"; }
    std::string writeServedPackage(const fs::path& folder) const
    {
        auto package = vitrane::core::Package::make();
        package->manifest.identifier = foundation::UUID::random();
        package->settings()->setQuelmProject(
            std::make_shared<vitrane::core::QuelmProject>(vitrane::core::DSGroup{1, "G"}, 7, "Spring", "",
                std::vector<std::string>{}, vitrane::core::ProjectContentSource::quelm));
        auto store = vitrane::core::Store::empty();
        store.storeNumber = "R001";
        store.storeName = "Vitrane Demo Store";
        store.defaultLocale = "en_CA";
        store.country.countryName = "Canada";
        store.country.countryCode2L = "CA";
        store.country.countryCode3L = "CAN";
        store.supportedLocales = {"en_CA"};
        package->setStore(store);
        archivetests::writePackage(*package, folder);
        return package->manifest.identifier.uuidString();
    }

    // A new device in QA, started until the staff's choice of store and planogram.
    void reachTheAdministrationWindow()
    {
        useEnvironmentQA();
        signOnClient_ = std::make_shared<FormSignOnClient>(*program_, program_->password());
        launch(programCollaborators());
        ASSERT_TRUE(waitForLog("starting task: showAdminUITask", std::chrono::seconds(60))) << testing::PrintToString(
            events_->messages()) << "\n" << contentserver_tests::readText(program_->output());
    }

    // The staff's choice in the administration window: the server's store, a planogram and its
    // product set as the planogram sync fetches it. The bootstrap that registers the device.
    std::shared_ptr<vitrane::app::PackageDownloadManager> chooseStoreAndPlanogram()
    {
        auto& session = *lifecycle_->session();
        auto store = vitrane::core::Store::empty();
        store.storeNumber = "R001";
        store.storeName = "Vitrane Demo Store";
        store.defaultLocale = "en_CA";
        session.selectedStore = store;
        session.selectedPlanogramID = "PLANO-1";
        standard_->set(std::string(vitrane::app::Session::Keys::storeNumber), std::string("R001"));
        std::optional<std::string> productSet;
        vitrane::app::ProductManager({.userDefaults = standard_, .requestManager = lifecycle_->networkManager()})
            .fetchProducts("PLANO-1", [&](bool success, std::optional<vitrane::app::ProductManager::Body> body) {
                productSet = success && body ? std::string(body->begin(), body->end()) : std::string("failed");
            });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return productSet.has_value(); }, std::chrono::seconds(30)));
        const auto decoded = foundation::coding::decode<vitrane::app::essentials::ProductSet>(productSet.value_or(""));
        EXPECT_TRUE(decoded.isSuccess()) << productSet.value_or("");
        if (decoded.isFailure())
            return nullptr;
        session.selectedProductSet = decoded.value();
        return std::dynamic_pointer_cast<vitrane::app::PackageDownloadManager>(
            lifecycle_->downloadAndBootstrapManager());
    }

    // Chooses the store and planogram, registers the device and installs its package, until the
    // installation waits for its prices.
    void registerAndInstall()
    {
        const auto bootstrap = chooseStoreAndPlanogram();
        ASSERT_TRUE(bootstrap);
        bootstrap->startBootstrap();
        ASSERT_TRUE(testsupport::runMainLoopUntil(
            [&] { return events_->count("Waiting for prices to be applied") == 1 || bootstrapFailed(*bootstrap); },
            std::chrono::seconds(120)))
            << testing::PrintToString(events_->messages());
        ASSERT_FALSE(bootstrapFailed(*bootstrap)) << bootstrap->downloadError.get()->description();
    }

    // Registration or the package failed (a failed video download alone goes on).
    static bool bootstrapFailed(const vitrane::app::PackageDownloadManager& bootstrap)
    {
        using State = vitrane::app::PackageDownloadManager::DownloadState;
        return bootstrap.state.get() == State::failed && bootstrap.previousState() != State::videos;
    }

    std::unique_ptr<ServerProgram> program_;
    std::shared_ptr<FormSignOnClient> signOnClient_;
};

} // namespace

// The program's requests trust the server's root outside production only: in QA the health check
// reaches it; in production (no profiles) the same server is refused, since its root is none of
// the system's.
TEST_F(ServerProgramRoadTest, OnlyANonProductionEnvironmentTrustsTheServerThroughTheDeploymentRoots)
{
    for (const bool qa : {false, true}) {
        SCOPED_TRACE(qa ? "QA" : "production");
        startAfresh();
        profiles_.clear();
        standard_->removeObject(std::string(vitrane::app::selectedEnvironmentKey));
        if (qa)
            useEnvironmentQA();
        signOnClient_ = std::make_shared<FormSignOnClient>(*program_, program_->password());
        launch(programCollaborators());
        lifecycle_->cancelAllSequences();
        ASSERT_EQ(lifecycle_->configuration()->currentEnvironment(),
            qa ? vitrane::app::EnvironmentType::qa : vitrane::app::EnvironmentType::production);

        const auto outcome = lifecycle_->networkManager()
                                 ->requestAsync(vitrane::app::endpoints::authenticateHealth(),
                                     vitrane::core::networkResponseHandlerQueue(), false, {})
                                 .wait(platform::DispatchTime::inSeconds(30));
        ASSERT_TRUE(outcome.has_value());
        const auto& trusted = lifecycle_->networkManager()->session()->configuration().trustedRootCertificatesPEM;
        EXPECT_EQ(trusted.empty(), !qa);
        EXPECT_EQ(outcome->isSuccess(), qa) << (outcome->isFailure() ? outcome->error().description() : "");
        if (qa && outcome->isSuccess()) {
            EXPECT_EQ(outcome->value().statusCode(), 204);
        }
    }
    // Only the trusted session's request arrived.
    EXPECT_TRUE(program_->waitForOutput("GET /api/v1/authenticate/health 204"));
    const auto output = contentserver_tests::readText(program_->output());
    EXPECT_EQ(output.find("/api/v1/authenticate/health"), output.rfind("/api/v1/authenticate/health")) << output;
}

// A new device in QA: staff sign on through the server's page, the device authorises with the
// ticket and fetches its configuration; once the store and planogram are chosen, it registers,
// downloads the package's archive, checks its digest, installs it and asks for its prices.
TEST_F(ServerProgramRoadTest, ANewDeviceSignsOnAuthorisesRegistersDownloadsAndInstallsThePackage)
{
    reachTheAdministrationWindow();
    EXPECT_EQ(signOnClient_->requests, 1);
    EXPECT_TRUE(logged("Keyloom login success for " + program_->userName()));
    auto& session = *lifecycle_->session();
    ASSERT_TRUE(session.qvxAuthToken.get());
    ASSERT_TRUE(session.deviceSharedSecretKey());
    for (const char* line : {"POST /signon 303", "POST /api/v1/authenticate 200",
             "GET /api/v1/device/configuration 200", "GET /api/v1/translation/translations 200"})
        EXPECT_TRUE(program_->waitForOutput(line)) << line << "\n" << contentserver_tests::readText(program_->output());

    ASSERT_NO_FATAL_FAILURE(registerAndInstall());

    EXPECT_TRUE(fs::is_regular_file(packages() / "Demo.qvpkg" / "manifest.json"));
    EXPECT_FALSE(fs::exists(temp_.path() / "packages-staging"));
    for (const char* line : {"POST /api/v1/device/register 200", "GET /cdn/v1/Demo.zip 200",
             "GET /api/v1/stores/R001/hours-per-day 200", "POST /api/v1/device/register/price 200"})
        EXPECT_TRUE(program_->waitForOutput(line)) << line << "\n" << contentserver_tests::readText(program_->output());
    EXPECT_TRUE(alerts_->alerts.empty());
    if (lifecycle_->installedDocument())
        lifecycle_->installedDocument()->close();
}

// After authorising, every request names the device by the number authorisation gave it. The
// server looks up the device a request names and checks the signature against that device's
// secret: the given number is accepted, a number the server never gave is refused, which it could
// not be were the header left out.
TEST_F(ServerProgramRoadTest, AfterAuthorisingRequestsNameTheDeviceByItsGivenNumber)
{
    reachTheAdministrationWindow();
    auto& session = *lifecycle_->session();
    const auto given = session.deviceID();
    ASSERT_TRUE(given);
    ASSERT_TRUE(session.deviceSharedSecretKey());
    EXPECT_TRUE(program_->waitForOutput("POST /api/v1/authenticate 200"));
    struct Case {
        std::string deviceID;
        const char* serverLine;
    };
    for (const auto& c : {Case{*given, "GET /api/v1/device/update/configuration 200"},
             Case{*given + "0", "GET /api/v1/device/update/configuration 401"}}) {
        SCOPED_TRACE(c.deviceID);
        session.setDeviceID(c.deviceID);
        const auto outcome = lifecycle_->networkManager()
                                 ->requestAsync(vitrane::app::endpoints::configurationUpdate("NOTIFY-1"),
                                     vitrane::core::networkResponseHandlerQueue(), false, {})
                                 .wait(platform::DispatchTime::inSeconds(30));
        ASSERT_TRUE(outcome.has_value());
        EXPECT_TRUE(program_->waitForOutput(c.serverLine)) << contentserver_tests::readText(program_->output());
    }
    session.setDeviceID(given);
}

// A server that refuses the registration, hands out a digest the archive does not have, or
// vanishes half-way through the archive: the bootstrap fails with the reason, nothing is
// installed, and the live packages folder keeps what it held.
TEST_F(ServerProgramRoadTest, ARefusedRegistrationAWrongDigestOrAVanishedServerInstallNothing)
{
    struct Case {
        const char* fault;
        const char* serverLine;
        const char* event; // the error event that names the failure, "" for none
    };
    const std::vector<Case> cases{
        {"registration", "POST /api/v1/device/register 500", "register error: "},
        {"digest", "GET /cdn/v1/Demo.zip 200", ""},
        {"download", "GET /cdn/v1/Demo.zip 200", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        startAfresh();
        fs::remove_all(temp_.path() / "cache");
        program_->command(std::string("fail ") + c.fault);
        ASSERT_TRUE(program_->waitForOutput(std::string("failing on purpose: ") + c.fault));
        reachTheAdministrationWindow();
        const auto bootstrap = chooseStoreAndPlanogram();
        ASSERT_TRUE(bootstrap);
        bootstrap->startBootstrap();
        ASSERT_TRUE(
            testsupport::runMainLoopUntil([&] { return bootstrapFailed(*bootstrap); }, std::chrono::seconds(60)))
            << testing::PrintToString(events_->messages());
        ASSERT_TRUE(bootstrap->downloadError.get());
        EXPECT_FALSE(bootstrap->downloadError.get()->description().empty());
        if (*c.event) {
            const auto messages = events_->messages();
            EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
                return message.starts_with(c.event);
            })) << testing::PrintToString(messages);
        }
        EXPECT_TRUE(program_->waitForOutput(c.serverLine)) << contentserver_tests::readText(program_->output());
        // Nothing installed or staged; the live folder keeps the device's secret.
        EXPECT_FALSE(fs::exists(packages() / "Demo.qvpkg"));
        EXPECT_FALSE(fs::exists(temp_.path() / "packages-staging"));
        EXPECT_TRUE(fs::exists(packages() / ".shared-secret.txt"));
        EXPECT_FALSE(lifecycle_->sequencer(Lifecycle::Sequence::registration).isRunning());
        lifecycle_->cancelAllSequences();
    }
}

// Updates the server lets down on a device with its package installed: a digest the archive does
// not have, or a server that vanishes half-way through the archive. Each update fails, nothing of
// it is staged and the installed package stays; asked again once the server is mended, the same
// update is fetched and staged for the swap.
TEST_F(ServerProgramRoadTest, AnUpdateWithAWrongDigestOrAVanishedServerKeepsTheInstalledPackage)
{
    reachTheAdministrationWindow();
    ASSERT_NO_FATAL_FAILURE(registerAndInstall());
    const auto manifest = packages() / "Demo.qvpkg" / "manifest.json";
    const auto installed = contentserver_tests::readText(manifest);
    ASSERT_FALSE(installed.empty());
    // Each update is staged once fetched; the swap, at the device's next idleness, is not made here.
    const auto staged = temp_.path() / "packages-staging" / "Demo.qvpkg" / "manifest.json";
    // Gives the server a command; the text of its answer, empty when it does not come.
    const auto tell = [this](const std::string& line, const std::string& answer) {
        const auto before = contentserver_tests::readText(program_->output()).size();
        program_->command(line);
        std::string told;
        testsupport::runMainLoopUntil(
            [&] {
                const auto text = contentserver_tests::readText(program_->output());
                const auto at = text.find(answer, before);
                if (at != std::string::npos)
                    told = text.substr(at, text.find('\n', at) - at);
                return !told.empty();
            },
            std::chrono::seconds(30));
        return told;
    };
    for (const char* fault : {"digest", "download"}) {
        SCOPED_TRACE(fault);
        ASSERT_FALSE(tell(std::string("fail ") + fault, "failing on purpose: ").empty());
        const auto update = temp_.path() / ("update-" + std::string(fault)) / "Demo.qvpkg";
        const auto identifier = writeServedPackage(update);
        // "published PKG-<n> at ...": the content status names it "package-<n>".
        const auto published = tell("publish " + update.string(), "published PKG-");
        ASSERT_FALSE(published.empty());
        const auto notifyUUID = "package-" + published.substr(14, published.find(' ', 14) - 14);
        const auto fetchUpdate = [&] {
            std::optional<foundation::TaskOutcome> outcome;
            lifecycle_->registrationManager()->downloadAndInstallPackageUpdate(
                notifyUUID, [&](foundation::TaskOutcome done) { outcome = std::move(done); });
            EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60)));
            // As the push manager does once the update has ended.
            lifecycle_->session()->isDownloadInProgress = false;
            return outcome.value_or(foundation::TaskOutcome::success());
        };
        const auto reported = events_->countStartingWith("Package update download error: ");
        const auto failed = fetchUpdate();
        ASSERT_TRUE(failed.isFailure());
        EXPECT_EQ(events_->countStartingWith("Package update download error: "), reported + 1)
            << testing::PrintToString(events_->messages());
        EXPECT_EQ(contentserver_tests::readText(manifest), installed);
        EXPECT_EQ(contentserver_tests::readText(staged).find(identifier), std::string::npos);

        ASSERT_FALSE(tell("fail none", "failing on purpose: ").empty());
        const auto fetched = fetchUpdate();
        ASSERT_TRUE(fetched.isSuccess()) << fetched.error()->description();
        EXPECT_NE(contentserver_tests::readText(staged).find(identifier), std::string::npos);
        EXPECT_EQ(contentserver_tests::readText(manifest), installed);
    }
    lifecycle_->cancelAllSequences();
    if (lifecycle_->installedDocument())
        lifecycle_->installedDocument()->close();
}

// The store's hours as the server program gives them, decided as the device decides them at 15:00
// on the day served, whatever the hour of the run: a closing time that has passed means blackout,
// a later one keeps the store open.
TEST_F(ServerProgramRoadTest, AClosingTimeThatHasPassedMeansBlackout)
{
    reachTheAdministrationWindow();
    auto store = vitrane::core::Store::empty();
    store.storeNumber = "R001";
    struct Case {
        const char* closeAt;
        bool blackout;
    };
    for (const auto& c : {Case{"12:00", true}, Case{"20:00", false}}) {
        SCOPED_TRACE(c.closeAt);
        program_->command(std::string("close-at ") + c.closeAt);
        ASSERT_TRUE(program_->waitForOutput(std::string("the store closes at ") + c.closeAt));
        std::optional<vitrane::app::StoreManager::StoreHoursResult> fetched;
        vitrane::app::StoreManager stores(
            {.networkManager = [this] { return lifecycle_->networkManager(); }, .systemDataService = nullptr});
        stores.fetchStoreHours(store, [&](vitrane::app::StoreManager::StoreHoursResult result) { fetched = result; });
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return fetched.has_value(); }, std::chrono::seconds(30)));
        ASSERT_TRUE(fetched->isSuccess());
        ASSERT_FALSE(fetched->value().days.empty());

        // 15:00 on the first day served (14:00 or 16:00 on a day the clocks change).
        const double moment = fetched->value().days.front().midnightTimeInUTCSeconds + 15 * 3600;
        platform::ManualClock clock(platform::Clock::WallTime(
            std::chrono::duration_cast<platform::Clock::WallTime::duration>(std::chrono::duration<double>(moment))));
        const platform::ScopedClock decidedThen(clock);
        vitrane::app::StoreStatusManager::Collaborators status;
        status.configuration = lifecycle_->configuration();
        status.userDefaults = standard_;
        status.packagesFolder = [this] { return packages(); };
        status.hasBootstrappedStore = [] { return true; };
        status.hasDeviceSharedSecret = [] { return true; };
        status.isNormalMode = [] { return true; };
        status.makeIdleDetector = [](double, std::function<void()>, std::function<void()>) {
            return std::unique_ptr<vitrane::app::StoreStatusIdleDetector>();
        };
        const auto manager = vitrane::app::StoreStatusManager::make(std::move(status));
        manager->saveStoreHours(fetched->value());
        EXPECT_EQ(manager->isBlackoutTime(), c.blackout);
    }
}
