#include <gtest/gtest.h>

#include <fstream>

#include "app/lifecycle/tests/StartupTestSupport.h"
#include "app/localization/LocalizationManager.h"
#include "app/server/AuthTokenSettings.h"
#include "app/session/Session.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"

using namespace vitrane::app;
using startup_tests::StartupFixture;
using Sequence = Lifecycle::Sequence;
namespace fs = std::filesystem;

namespace {

class StartupTasks : public StartupFixture { };

std::string readWhole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace

TEST_F(StartupTasks, BluetoothAllowedCompletesAtOnceAndOtherwiseOneSecondLater)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    for (const int authorization : {3, 0}) {
        SCOPED_TRACE(authorization);
        startAfresh();
        permissions_->bluetooth = authorization;
        launch();
        ASSERT_TRUE(waitForLog("starting task: locationAuthTask"));
        ASSERT_TRUE(waitForLog("starting task: cameraAuthTask"));
        ASSERT_TRUE(waitForLog("starting task: localNetworkAuthTask"));
        std::vector<std::string> bluetooth;
        for (const auto& message : events_->messages()) {
            if (message.find("bluetooth") != std::string::npos)
                bluetooth.push_back(message);
        }
        if (authorization == 3) {
            EXPECT_EQ(bluetooth, std::vector<std::string>{"Current bluetooth authorization: 3"});
            EXPECT_TRUE(waitForLog("starting task: userNotificationsAuthTask"));
            continue;
        }
        EXPECT_EQ(bluetooth,
            (std::vector<std::string>{"Current bluetooth authorization: 0",
                "Sending request for Extension to trigger bluetooth auth prompt"}));
        runFor(std::chrono::milliseconds(200));
        EXPECT_FALSE(logged("starting task: userNotificationsAuthTask"));
        clock.advance(std::chrono::milliseconds(990));
        runFor(std::chrono::milliseconds(100));
        EXPECT_FALSE(logged("starting task: userNotificationsAuthTask"));
        clock.advance(std::chrono::milliseconds(10));
        EXPECT_TRUE(waitForLog("starting task: userNotificationsAuthTask"));
    }
}

TEST_F(StartupTasks, FreezeStatusIsReportedAndALindrelDeviceWakesTheDaemon)
{
    struct Case {
        std::optional<bool> lindrel;
        const char* event;
        int wakes;
    };
    for (const auto& c : {Case{std::nullopt, "DeviceDetails: isManaged=false isFrozen=false isLindrelDevice=false", 0},
             Case{true, "DeviceDetails: isManaged=false isFrozen=false isLindrelDevice=true", 1}}) {
        startAfresh();
        demod_->wakes = 0;
        if (c.lindrel)
            standard_->set("isLindrelDevice", *c.lindrel);
        launch();
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return events_->countStartingWith("DeviceDetails") > 0; }));
        EXPECT_EQ(events_->count(c.event), 1u) << c.event;
        EXPECT_EQ(demod_->wakes, c.wakes);
    }
}

TEST_F(StartupTasks, RootCertificatesAreCheckedOnlyOutsideProductionAndPreview)
{
    // Production: skipped although both roots are missing.
    launch();
    ASSERT_TRUE(waitForLog("starting task: keyloomTask"));
    EXPECT_FALSE(logged("starting task: checkForRootCertificates"));

    // Builder preview in "QA": skipped too.
    startAfresh();
    useEnvironmentQA();
    standard_->set("isBuilderPreviewMode", true);
    launch();
    ASSERT_TRUE(waitForLog("starting task: auth"));
    EXPECT_FALSE(logged("starting task: checkForRootCertificates"));
    EXPECT_TRUE(alerts_->alerts.empty());

    // "QA" outside preview: the sequence fails and the alert names the missing roots.
    startAfresh();
    standard_->set("isBuilderPreviewMode", false);
    launch();
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return events_->countStartingWith("Failed to complete sequence delivery failed: ") == 1; }));
    EXPECT_FALSE(running(Sequence::delivery));
    EXPECT_FALSE(logged("starting task: keyloomTask"));
    ASSERT_EQ(alerts_->alerts.size(), 1u);
    EXPECT_EQ(alerts_->alerts[0].title, "Certificates Required");
    // The names in the order their checks finished.
    const auto& message = alerts_->alerts[0].message;
    EXPECT_TRUE(message.starts_with("The following certificate is required to run the app:\n")) << message;
    for (const auto root : allRootCertificates)
        EXPECT_NE(message.find(std::string(displayName(root))), std::string::npos) << message;
    EXPECT_EQ(alerts_->alerts[0].buttonTitle, "OK");
}

// A failed first-launch sequence leaves nothing on screen: the start-up failure hook hears which
// task failed and why, once; a failure of another sequence is no start-up failure.
TEST_F(StartupTasks, AFailedDeliveryIsReportedAsAStartupFailure)
{
    useEnvironmentQA();
    auto lifecycle = launch();
    std::vector<std::string> failures;
    lifecycle->setStartupFailureReporter([&](const std::string& reason) { failures.push_back(reason); });
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return events_->countStartingWith("Failed to complete sequence delivery failed: ") == 1; }));
    runFor(std::chrono::milliseconds(100));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].starts_with("The start-up sequence delivery failed at its task checkCertificates: "))
        << failures[0];

    // The rollback's restart fails the same way but is no start-up failure.
    lifecycle->startSequence(Sequence::restartDelivery, false);
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return events_->countStartingWith("Failed to complete sequence restartDelivery failed: ") == 1; }));
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(StartupTasks, PreviewUsesSavedCredentialsValidForItsEnvironment)
{
    struct Case {
        const char* name;
        bool qaProfiles;
        std::chrono::hours age;
        bool signsOn;
    };
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    for (const auto& c : {Case{"valid", true, std::chrono::hours(0), false},
             Case{"another environment", false, std::chrono::hours(0), true},
             Case{"eight hours old", true, std::chrono::hours(8), true}}) {
        SCOPED_TRACE(c.name);
        startAfresh();
        server_.clearRequests();
        signOn_ = std::make_shared<testsupport::ScriptedSignOnClient>();
        signOn_->script({startup_tests::signedOn()});
        profiles_.clear();
        // The launch saves the builder's credentials of these defaults, named for "QA".
        standard_->set("isBuilderPreviewMode", true);
        standard_->set("builderPreviewPackageURL", std::string(startup_tests::previewPackageURL));
        standard_->set("qvxAuthToken", std::string("saved-token"));
        standard_->set("deviceSharedSecretKey", std::string("saved-secret"));
        standard_->set("deviceID", std::string("12"));
        standard_->set(std::string(selectedEnvironmentKey), std::string("QA"));
        if (c.qaProfiles)
            profiles_ = {vitrane::core::ConfigurationProfile::profile_QA};
        launch();
        clock.advance(c.age);
        ASSERT_TRUE(waitForLog("Completed sequence delivery", std::chrono::seconds(30)));
        EXPECT_EQ(signOn_->requests().size(), c.signsOn ? 1u : 0u);
        EXPECT_EQ(server_.requests("/api/v1/authenticate").size(), c.signsOn ? 1u : 0u);
        auto& session = *lifecycle_->session();
        if (!c.signsOn) {
            EXPECT_TRUE(logged("Using savedAuthData, don't do Keyloom"));
            EXPECT_EQ(session.qvxAuthToken.get(), std::optional<std::string>("saved-token"));
            EXPECT_EQ(session.deviceSharedSecretKey(), std::optional<std::string>("saved-secret"));
            EXPECT_EQ(session.deviceID(), std::optional<std::string>("12"));
        } else {
            EXPECT_EQ(session.qvxAuthToken.get(), std::optional<std::string>("tok"));
        }
    }
}

TEST_F(StartupTasks, ASignOnErrorEndsAReconfigurationAndRestartsAFreshDelivery)
{
    // At a fresh launch the failed sign-on starts delivery again from its first task.
    signOn_->script({startup_tests::signOnError(), startup_tests::signedOn()});
    launch();
    ASSERT_TRUE(waitForLog("starting task: showAdminUITask", std::chrono::seconds(30)));
    EXPECT_EQ(events_->count("Cancelled sequence delivery"), 1u);
    EXPECT_EQ(logCount("starting task: resetLifecycleTask"), 2u);
    EXPECT_EQ(signOn_->requests().size(), 2u);
    EXPECT_EQ(alerts_->alerts.size(), 1u);

    // While reconfiguring the error ends every running sequence and returns to normal mode.
    signOn_->script({startup_tests::signOnError()});
    lifecycle_->actualReconfigure();
    EXPECT_FALSE(lifecycle_->mode().isNormalMode());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return events_->count("Cancelled sequence reconfigure") == 1; }));
    EXPECT_EQ(events_->count("Cancelled sequence delivery"), 2u);
    EXPECT_TRUE(lifecycle_->mode().isNormalMode());
    EXPECT_FALSE(lifecycle_->mode().isReconfigureInProgress());
    for (const auto sequence : Lifecycle::allSequences)
        EXPECT_FALSE(running(sequence)) << Lifecycle::name(sequence);
}

TEST_F(StartupTasks, WithoutASignOnAddressTheAlertShowsOnceAndDeliveryWaits)
{
    auto given = collaborators();
    given.signOnClient = nullptr; // the program's client; the configuration names no sign-on page
    launch(std::move(given));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !alerts_->alerts.empty(); }));
    runFor(std::chrono::milliseconds(500));
    EXPECT_EQ(events_->count("Cancelled sequence delivery"), 0u);
    EXPECT_EQ(logCount("starting task: keyloomTask"), 1u);
    ASSERT_EQ(alerts_->alerts.size(), 1u);
    EXPECT_EQ(alerts_->alerts[0].title, "Error");
    EXPECT_EQ(alerts_->alerts[0].message,
        "No sign-on address is configured for the production service (\"Environments.<environment>.signOnURL\").");
    EXPECT_TRUE(running(Sequence::delivery));
    EXPECT_FALSE(logged("starting task: updateLocationTask"));
}

TEST_F(StartupTasks, DeliveryEndsInTheAdministrationStateAndAPackagePreviewSkipsTheLocation)
{
    // The program is told that the set-up waits for the staff (it opens the administration window).
    int administrationNeeded = 0;
    const auto observing = platform::NotificationCenter::defaultCenter().observe(
        std::string(vitrane::app::LifecycleNotificationName::administrationNeeded), {}, std::nullopt,
        [&](const platform::Notification&) { ++administrationNeeded; });
    location_->setServicesEnabled(true);
    launch();
    lifecycle_->mode().contentShown();
    ASSERT_TRUE(waitForLog("starting task: updateLocationTask"));
    runFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(logged("starting task: authorizationTask")); // waits for a location
    location_->deliver({platform::Location{}});
    ASSERT_TRUE(waitForLog("starting task: showAdminUITask", std::chrono::seconds(30)));
    EXPECT_FALSE(lifecycle_->mode().isNormalMode());
    EXPECT_EQ(administrationNeeded, 1);
    EXPECT_EQ(lifecycle_->session()->authServiceTicket, std::optional<std::string>("ticket-1"));
    EXPECT_EQ(events_->count("Logged in to Keyloom as: staff"), 1u);
    runFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(running(Sequence::delivery));
    EXPECT_FALSE(logged("Completed sequence delivery"));

    startAfresh();
    standard_->set("isPreviewingPackage", true);
    launch();
    ASSERT_TRUE(waitForLog("starting task: showAdminUITask", std::chrono::seconds(30)));
}

TEST_F(StartupTasks, AConfigurationFailureParksOnlyDeliveryAndShowsWhy)
{
    server_.script("GET", "/api/v1/device/configuration", testsupport::ScriptedAnswer{.status = 500, .body = "{}"});
    launch();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !alerts_->alerts.empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(events_->count("app configuration fetch failed"), 1u);
    ASSERT_EQ(alerts_->alerts.size(), 1u);
    EXPECT_EQ(alerts_->alerts[0].title, "Error");
    EXPECT_EQ(alerts_->alerts[0].message, std::string("Configuration fetch failed\n\nVersion ") + VITRANE_APP_VERSION);
    runFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(running(Sequence::delivery));
    EXPECT_FALSE(logged("starting task: updatePushTokenTask"));

    // A reconfiguration carries on while delivery is parked.
    lifecycle_->actualReconfigure();
    ASSERT_TRUE(waitForLog("starting task: showAdminUITask", std::chrono::seconds(30)));
    EXPECT_EQ(events_->count("app configuration fetch failed"), 2u);
    EXPECT_EQ(alerts_->alerts.size(), 1u);

    // So does delivery recovery.
    startAfresh();
    {
        Session::Collaborators sessionCollaborators;
        sessionCollaborators.packagesFolder = [folder = packages()] { return folder; };
        Session earlier(nullptr, standard_, group_, std::move(sessionCollaborators));
        earlier.setDeviceSharedSecretKey("secret");
        testsupport::drainMainLoop();
    }
    installed_ = packages() / "package.qvpkg";
    launch();
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return events_->count("starting task: beginObservingForPricesTask") == 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(alerts_->alerts.size(), 1u);
}

TEST_F(StartupTasks, InPreviewTheConfigurationTaskCompletesBeforeTheAnswer)
{
    server_.script("GET", "/api/v1/device/configuration", testsupport::ScriptedAnswer{.status = 500, .held = true});
    standard_->set("isBuilderPreviewMode", true);
    standard_->set("builderPreviewPackageURL", std::string(startup_tests::previewPackageURL));
    launch();
    ASSERT_TRUE(
        testsupport::runMainLoopUntil([&] { return logged("Completed sequence delivery"); }, std::chrono::seconds(30)));
    EXPECT_EQ(events_->count("app configuration fetch failed"), 0u);
    server_.release("GET", "/api/v1/device/configuration");
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return events_->count("app configuration fetch failed") == 1; }));
    runFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(alerts_->alerts.empty());
}

TEST_F(StartupTasks, TranslationsAreFetchedSavedForTheNextStartAndAlwaysComplete)
{
    const std::string locale = LocalizationManager::currentLocaleIdentifier();
    const auto file = group() / std::string(LocalizationManager::localePath) / (locale + ".json");
    struct Case {
        const char* name;
        testsupport::ScriptedAnswer answer;
        bool saved;
    };
    for (const auto& c : {Case{"texts", {.body = R"({"QVA.OK.Title":"D'accord","QVA.Error.Title":"Erreur"})"}, true},
             Case{"not an object of texts", {.body = R"({"QVA.OK.Title":1})"}, false},
             Case{"a server error", {.status = 500, .body = "{}"}, false}}) {
        SCOPED_TRACE(c.name);
        startAfresh();
        fs::remove_all(group());
        server_.clearRequests();
        server_.script("GET", "/api/v1/translation/translations", c.answer);
        launch();
        ASSERT_TRUE(waitForLog("starting task: showAdminUITask", std::chrono::seconds(30)));
        const auto requests = server_.requests("/api/v1/translation/translations");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].parameter("locale"), locale);
        EXPECT_EQ(fs::exists(file), c.saved);
        if (!c.saved)
            continue;
        const LocalizationManager next(group(), std::nullopt);
        EXPECT_EQ(next.localizedString("QVA.OK.Title", "OK", locale), "D'accord");
        EXPECT_EQ(next.localizedString("QVA.Error.Title", "Error", locale), "Erreur");
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_write, fs::perms::none);
        EXPECT_FALSE(readWhole(file).empty());
    }
}

TEST(StartupAlertTexts, AreLookedUpByKeyWithTheirDefaultTexts)
{
    testsupport::TempFolder folder("app-lifecycle-alert-texts");
    ASSERT_FALSE(LocalizationManager::saveTable(folder.path() / std::string(LocalizationManager::localePath), "fr_FR",
        {{"QVA.Download.Error.Title", "Erreur de téléchargement"}, {"QVA.OK.Title", "D'accord"}}));
    const LocalizationManager texts(folder.path(), std::nullopt);
    struct Case {
        StartupAlert alert;
        StartupAlert expected;
    };
    const Case cases[] = {
        {startupalerts::downloadFailed(texts, "timed out"),
            {"Download Error", "The file failed to download. Please try again.\n\nError: timed out", "OK"}},
        {startupalerts::pricesFailed(texts, "no prices"),
            {"Error Fetching Prices",
                "Setup incomplete due to an error fetching prices and accessory data. Please try again and file a "
                "ticket if this continues.\n\nError: no prices",
                "OK"}},
        {startupalerts::configurationFetchFailed(texts, "2.1", true, EnvironmentType::qa),
            {"Error", "Configuration fetch failed\n\nVersion 2.1\nQA environment", "OK"}},
        {startupalerts::configurationFetchFailed(texts, "2.1", true, EnvironmentType::production),
            {"Error", "Configuration fetch failed\n\nVersion 2.1", "OK"}},
        {startupalerts::signOnFailed(texts, SignOnError{"KeyloomErrorDomain", 7, "refused"}),
            {"Error", "refused", "OK"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.alert, c.expected) << c.expected.message;
    // A locale with a table answers from it.
    EXPECT_EQ(texts.localizedString("QVA.Download.Error.Title", "Download Error", std::string("fr_FR")),
        "Erreur de téléchargement");
}
