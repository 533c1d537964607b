// The settings window's General tab through the view runtime, over a launched application: the
// environment row and its switch, the battery row over a stand-in UPower, the Wi-Fi name over a
// stand-in NetworkManager (both on the private bus), the system rows, the location status and
// button, and the server row following reachability, its dot read from the drawn pixels.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <pango/pango.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/battery/InternalBattery.h"
#include "app/configuration/Configuration.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/lifecycle/tests/StartupTestSupport.h"
#include "app/location/LocationManager.h"
#include "app/program/ProgramScenes.h"
#include "app/server/ServerReachabilityManager.h"
#include "app/settings/SettingsZud.h"
#include "app/settings/SettingsZudGeneral.h"
#include "platform/gtk/WindowHost.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/power/UPowerBatterySource.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/SymbolCatalogue.h"
#include "platform/ui/layout/TextLayout.h"
#include "platform/ui/render/Bitmap.h"
#include "platform/ui/render/DisplayList.h"
#include "tamselkit/TMKDevice.h"
#include "testsupport/DBusStandIn.h"
#include "testsupport/NetworkManagerStandIn.h"
#include "testsupport/UPowerStandIn.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/network/ScriptedPaths.h"
#include "testsupport/ui/UiTestSupport.h"

namespace {

namespace pui = platform::ui;
using testsupport::UPowerStandIn;
using vitrane::app::EnvironmentType;
using vitrane::app::SettingsZudGeneral;

// How many pixels inside `area` have `color`.
int pixelsOf(const pui::Bitmap& bitmap, const pui::Rect& area, const pui::Color& color)
{
    int count = 0;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
        for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
            if (x >= 0 && y >= 0 && x < bitmap.width() && y < bitmap.height()
                && testsupport::ui::sameColor(bitmap.pixel(x, y), color, 0.08))
                ++count;
        }
    }
    return count;
}

class GeneralTabTest : public startup_tests::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        pui::installSymbolCatalogue();
    }
    void TearDown() override
    {
        host_.reset();
        StartupFixture::TearDown();
    }

    // The application, its exits recorded; the profile check answers what profiles_ holds then.
    // `didMakeManagers` is told of the application's managers before any work of theirs has run.
    void launchRecordingExits(std::function<void(const std::shared_ptr<vitrane::app::Lifecycle>&)> didMakeManagers = {})
    {
        auto given = collaborators();
        given.exit = [this](int status) { exits.push_back(status); };
        given.didMakeManagers = std::move(didMakeManagers);
        auto make = given.makeConfiguration;
        given.makeConfiguration = [this](std::function<void(EnvironmentType)> setEnvironment) {
            vitrane::app::Configuration::Settings settings;
            settings.packagesFolder = packages();
            settings.resourcesFolder = temp_.path() / "resources";
            settings.defaults = standard_;
            settings.profileCheck = [this] { return profiles_; };
            settings.setEnvironment = std::move(setEnvironment);
            return std::make_shared<vitrane::app::Configuration>(std::move(settings));
        };
        launch(std::move(given));
        lifecycle_->cancelAllSequences();
    }

    SettingsZudGeneral::Readings readings()
    {
        auto given = SettingsZudGeneral::systemReadings();
        given.batteryInformation = [this] { return battery ? battery->fetchBatteryInformation() : std::nullopt; };
        given.systemVersion = [this] { return systemVersion; };
        given.timeZoneName = [] { return SettingsZudGeneral::localTimeZoneGenericName(); };
        given.openLocationSettings = [this] { ++locationButtonPresses; };
        given.notificationCenter = &center_;
        given.reachability = reachability_;
        return given;
    }

    void showTab()
    {
        host_ = std::make_unique<pui::ViewHost>(
            pui::makeView<SettingsZudGeneral>(lifecycle_, readings()), pui::Size{420, 1300});
        pump();
    }
    void pump()
    {
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
        testsupport::drainMainLoop();
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
    }
    bool shows(const std::string& text) const { return host_->description().find(text) != std::string::npos; }
    // The host takes a change of what it observes on a later turn of the main queue.
    bool waitToShow(const std::string& text, bool shown = true)
    {
        return testsupport::runMainLoopUntil(
            [&] {
                testsupport::ui::pumpUntilIdle(*host_, std::chrono::milliseconds(50));
                return shows(text) == shown;
            },
            std::chrono::seconds(10));
    }
    void tap(const pui::ViewId& id)
    {
        const auto frame = host_->frame(id);
        ASSERT_TRUE(frame) << host_->description();
        // Controls take presses, not taps: whether a tap handler ran says nothing here.
        host_->tap(testsupport::ui::centerOf(*frame));
        pump();
    }
    void becomeActive()
    {
        center_.post(std::string(platform::ApplicationNotification::didBecomeActive));
        pump();
    }
    // The pixels of the dot colours in the frame of `id`.
    int dotPixels(const std::string& id, const pui::Color& color)
    {
        const auto frame = host_->frame(id);
        EXPECT_TRUE(frame) << id;
        if (!frame)
            return 0;
        EXPECT_TRUE(testsupport::ui::waitForPictures(*host_));
        return pixelsOf(host_->render(), *frame, color);
    }

    // The texts drawn in the frame of `id`, joined by blanks.
    std::string drawnText(const std::string& id) const { return drawnTextIn(host_->displayList(), host_->frame(id)); }
    static std::string drawnTextIn(const pui::DisplayList& list, const std::optional<pui::Rect>& frame)
    {
        std::string texts;
        if (!frame)
            return texts;
        for (const auto& item : list.items()) {
            const auto* text = std::get_if<pui::DisplayList::Text>(&item);
            if (text && text->layout && frame->contains(testsupport::ui::centerOf(text->bounds)))
                texts += (texts.empty() ? "" : " ") + std::string(pango_layout_get_text(text->layout->pangoLayout()));
        }
        return texts;
    }
    bool waitForText(const std::string& id, const std::string& text)
    {
        return testsupport::runMainLoopUntil(
            [&] {
                testsupport::ui::pumpUntilIdle(*host_, std::chrono::milliseconds(50));
                return drawnText(id) == text;
            },
            std::chrono::seconds(10));
    }

    // A changed symbol colour reaches the pixels once its picture is drawn anew, which may take
    // a later turn of the main queue than the text beside it.
    bool waitForDot(const std::string& id, const pui::Color& color, const pui::Color& other)
    {
        return testsupport::runMainLoopUntil(
            [&] {
                testsupport::ui::pumpUntilIdle(*host_, std::chrono::milliseconds(50));
                return dotPixels(id, color) > 10 && dotPixels(id, other) == 0;
            },
            std::chrono::seconds(10));
    }

    std::vector<int> exits;
    int locationButtonPresses = 0;
    std::string systemVersion = "Version 12.5 (Build 6.1.0)";
    std::unique_ptr<vitrane::app::battery::InternalBattery> battery;
    platform::NotificationCenter center_;
    // Network paths pushed into the reachability shown, when a test makes one.
    testsupport::ScriptedPaths paths_;
    std::shared_ptr<vitrane::app::ServerReachabilityManager> reachability_;
    std::unique_ptr<pui::ViewHost> host_;
};

} // namespace

TEST_F(GeneralTabTest, WithoutProfilesTheEnvironmentIsARowAndActivationKeepsProduction)
{
    launchRecordingExits();
    showTab();
    EXPECT_FALSE(host_->frame("environmentPicker"));
    ASSERT_TRUE(host_->frame("environmentValue"));
    EXPECT_TRUE(shows("Production"));
    becomeActive();
    EXPECT_TRUE(shows("Production"));
    testsupport::drainMainLoop();
    EXPECT_TRUE(exits.empty()) << "the configured environment changes nothing";
}

TEST_F(GeneralTabTest, ActivationWithProfilesKnownAndNoneSwitchesAnotherEnvironmentToProduction)
{
    useEnvironmentQA();
    launchRecordingExits();
    ASSERT_EQ(lifecycle_->configuration()->currentEnvironment(), EnvironmentType::qa);
    // The profiles went: the check answers none, which the configuration's own rule acts on too.
    profiles_.clear();
    lifecycle_->configuration()->refreshInstalledProfiles();
    testsupport::drainMainLoop();
    const auto before = exits.size();

    showTab();
    ASSERT_TRUE(host_->frame("environmentValue")) << "no profiles: a read-only row";
    EXPECT_TRUE(shows("\"QA\""));
    becomeActive();
    testsupport::drainMainLoop();
    EXPECT_TRUE(shows("\"Production\""));
    ASSERT_EQ(exits.size(), before + 1) << "the tab's switch ends the process";
    EXPECT_EQ(exits.back(), 0);
    EXPECT_EQ(standard_->stringForKey(std::string(vitrane::app::selectedEnvironmentKey)), "PROD");
}

TEST_F(GeneralTabTest, ProfilesNotKnownYetShowTheRowAndActivationResetsNothing)
{
    useEnvironmentQA();
    // A configuration whose profile check has not answered yet.
    vitrane::app::Configuration::Settings settings;
    settings.packagesFolder = packages();
    settings.resourcesFolder = temp_.path() / "resources";
    settings.defaults = standard_;
    settings.profileCheck = [this] { return profiles_; };
    const vitrane::app::Configuration unknown(std::move(settings));
    ASSERT_FALSE(unknown.installedProfiles());
    EXPECT_FALSE(SettingsZudGeneral::hasInstalledConfigurationProfiles(&unknown));
    EXPECT_FALSE(SettingsZudGeneral::resetsEnvironmentOnActivation(&unknown))
        << "an internal unit whose window opens early keeps its environment";
    EXPECT_FALSE(SettingsZudGeneral::resetsEnvironmentOnActivation(nullptr));

    launchRecordingExits();
    EXPECT_TRUE(SettingsZudGeneral::hasInstalledConfigurationProfiles(lifecycle_->configuration().get()));
    EXPECT_FALSE(SettingsZudGeneral::resetsEnvironmentOnActivation(lifecycle_->configuration().get()));
}

TEST_F(GeneralTabTest, WithProfilesThePickerListsTheEightTitlesAndOnlyAnotherOneEndsTheProcess)
{
    useEnvironmentQA();
    launchRecordingExits();
    showTab();
    ASSERT_TRUE(host_->frame("environmentPicker"));
    EXPECT_FALSE(host_->frame("environmentValue"));
    becomeActive();
    testsupport::drainMainLoop();
    EXPECT_TRUE(exits.empty()) << "with profiles activation does nothing";

    // The picker shows the choice; a press on it lists the options, one row each, in order.
    const auto openPicker = [this] { tap("environment.QA"); };
    openPicker();
    double lastY = -1;
    const std::string description = host_->description();
    std::size_t lastAt = 0;
    for (std::size_t index = 0; index < SettingsZudGeneral::environments().size(); ++index) {
        const std::string title = SettingsZudGeneral::environmentTitle(SettingsZudGeneral::environments()[index]);
        const auto frame = host_->frame(pui::ViewId(static_cast<int>(index)));
        ASSERT_TRUE(frame) << title << "\n" << description;
        EXPECT_GT(frame->minY(), lastY) << title;
        lastY = frame->minY();
        const auto at = description.find("\"" + title + "\"", lastAt);
        ASSERT_NE(at, std::string::npos) << title;
        lastAt = at + 1;
    }
    std::vector<std::string> titles;
    for (const auto environment : SettingsZudGeneral::environments())
        titles.push_back(SettingsZudGeneral::environmentTitle(environment));
    EXPECT_EQ(
        titles, (std::vector<std::string>{"QA", "QA 2", "Development", "IT", "IT 2", "UAT", "Staging", "Production"}));

    tap(pui::ViewId(0)); // QA, the configured one
    testsupport::drainMainLoop();
    EXPECT_TRUE(exits.empty()) << "the configured environment changes nothing";

    openPicker();
    tap(pui::ViewId(6)); // Staging
    testsupport::drainMainLoop();
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(standard_->stringForKey(std::string(vitrane::app::selectedEnvironmentKey)), "Staging");
}

TEST_F(GeneralTabTest, TheBatteryRowFollowsTheChargeAndThePowerSource)
{
    const std::string bus = testsupport::DBusStandIn::sessionBusAddress();
    if (bus.empty())
        GTEST_SKIP() << "needs the private session bus";
    launchRecordingExits();
    UPowerStandIn upower({});
    ASSERT_TRUE(upower.ok());
    battery = std::make_unique<vitrane::app::battery::InternalBattery>(
        std::make_shared<platform::UPowerBatterySource>(upower.address()));
    struct Row {
        const char* name;
        std::vector<UPowerStandIn::Device> devices;
        const char* charge; // nullptr: no row
        const char* symbol;
    };
    const UPowerStandIn::Device unknownCharge{UPowerStandIn::battery, 2, true, 10.0, std::nullopt, 60.0, 2u, {}};
    for (const Row& row : {
             Row{"24.5 %", {UPowerStandIn::mainsDevice(false), UPowerStandIn::batteryDevice(24.5, 100, 2)}, "24%",
                 "battery.0"},
             Row{"25 %", {UPowerStandIn::mainsDevice(false), UPowerStandIn::batteryDevice(25, 100, 2)}, "25%",
                 "battery.25"},
             Row{"100 %", {UPowerStandIn::mainsDevice(false), UPowerStandIn::batteryDevice(60, 60, 4)}, "100%",
                 "battery.100"},
             Row{"100 % on mains", {UPowerStandIn::mainsDevice(true), UPowerStandIn::batteryDevice(60, 60, 4)}, "100%",
                 "battery.100.bolt"},
             Row{"charge unknown", {UPowerStandIn::mainsDevice(false), unknownCharge}, "-", "battery.0"},
             Row{"no battery", {UPowerStandIn::mainsDevice(true), UPowerStandIn::mouseDevice()}, nullptr, nullptr},
         }) {
        SCOPED_TRACE(row.name);
        upower.setDevices(row.devices);
        showTab();
        if (!row.charge) {
            EXPECT_FALSE(host_->frame("battery")) << host_->description();
            EXPECT_FALSE(host_->frame("batteryCharge"));
            continue;
        }
        ASSERT_TRUE(host_->frame("batteryCharge")) << host_->description();
        EXPECT_TRUE(shows(std::string("\"") + row.charge + "\""));
        EXPECT_TRUE(host_->frame(std::string("batterySymbol.") + row.symbol)) << host_->description();
    }
    // The rule itself, at its edges.
    EXPECT_EQ(SettingsZudGeneral::batterySymbolName(24.5, false), "battery.0");
    EXPECT_EQ(SettingsZudGeneral::batterySymbolName(49.5, false), "battery.0");
    EXPECT_EQ(SettingsZudGeneral::batterySymbolName(74, false), "battery.50");
    EXPECT_EQ(SettingsZudGeneral::batterySymbolName(99, false), "battery.75");
    EXPECT_EQ(SettingsZudGeneral::batterySymbolName(104, false), "battery.0");
    EXPECT_EQ(SettingsZudGeneral::batterySymbolName(-3, false), "battery.0");
    EXPECT_EQ(SettingsZudGeneral::batterySymbolName(std::nullopt, true), "battery.100.bolt");
    EXPECT_EQ(SettingsZudGeneral::batteryChargeText(std::nullopt), "-");
}

TEST_F(GeneralTabTest, DeviceAndSystemRowsWithTheWifiNameFromNetworkManager)
{
    const std::string bus = testsupport::DBusStandIn::sessionBusAddress();
    if (bus.empty())
        GTEST_SKIP() << "needs the private session bus";
    launchRecordingExits();
    // TamselKit asks NetworkManager on the system bus: here, the private bus.
    const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.c_str(), 1);
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Paris"));
    const icu::Locale locale = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);

    // The network row follows the path the reachability monitor reports, named by the Wi-Fi
    // network when there is one; a wired computer on a usable path is connected all the same.
    reachability_ = vitrane::app::ServerReachabilityManager::make({nullptr, paths_.factory()});
    paths_.push(foundation::network::NetworkPath::Status::satisfied);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return reachability_->isNetworkReachable.get(); }));
    {
        testsupport::NetworkManagerStandIn manager(
            testsupport::NetworkManagerStandIn::Wifi{"3C:22:FB:01:02:03", "Store Wi-Fi"});
        ASSERT_TRUE(manager.ok());
        showTab();
        EXPECT_TRUE(shows("Store Wi-Fi"));
        EXPECT_GT(dotPixels("networkValue", pui::Color::green()), 10);
    }
    {
        testsupport::NetworkManagerStandIn manager(
            testsupport::NetworkManagerStandIn::Wifi{"3C:22:FB:01:02:03", std::nullopt});
        ASSERT_TRUE(manager.ok());
        showTab();
        EXPECT_FALSE(shows("Store Wi-Fi"));
        EXPECT_TRUE(shows("\"Connected\"")) << host_->description();
        EXPECT_GT(dotPixels("networkValue", pui::Color::green()), 10);
        EXPECT_EQ(dotPixels("networkValue", pui::Color::red()), 0);

        paths_.push(foundation::network::NetworkPath::Status::unsatisfied);
        EXPECT_TRUE(waitToShow("\"Connected\"", false));
        EXPECT_TRUE(waitForDot("networkValue", pui::Color::red(), pui::Color::green()));
    }

    // The serial number the device authorises with: the lifecycle's device facts.
    EXPECT_TRUE(shows("\"C02SERIAL\"")) << host_->description();
    EXPECT_TRUE(shows("\"" + tamselkit::TMKDevice::productType() + "\""));
    EXPECT_TRUE(shows("monospaced"));
    EXPECT_TRUE(shows("\" 12.5 (Build 6.1.0)\"")) << host_->description();
    EXPECT_TRUE(shows("\"Central European Time\"")) << host_->description();
    EXPECT_EQ(SettingsZudGeneral::displayedSystemVersion("Version 14.5 (Build 23F79)"), " 14.5 (Build 23F79)");
    EXPECT_EQ(SettingsZudGeneral::displayedSystemVersion("VersionVersion 1 Version"), " 1 ");

    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Etc/Unknown"));
    EXPECT_EQ(SettingsZudGeneral::localTimeZoneGenericName(), std::nullopt);
    showTab();
    EXPECT_TRUE(shows("\"--\""));

    icu::TimeZone::adoptDefault(zone->clone());
    icu::Locale::setDefault(locale, status);
    if (saved)
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved->c_str(), 1);
    else
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

TEST_F(GeneralTabTest, TheLocationRowShowsTheStatusWithItsDotAndTheButtonOpensTheSettings)
{
    launchRecordingExits();
    using Status = platform::LocationAuthorizationStatus;
    location_->setStatus(Status::authorizedWhenInUse);
    lifecycle_->locationManager()->requestAuthorizationIfNeeded();
    showTab();
    EXPECT_TRUE(shows("Allow When In Use"));
    EXPECT_GT(dotPixels("locationValue", pui::Color::green()), 10);

    // The tab follows the published status.
    location_->setStatus(Status::denied);
    lifecycle_->locationManager()->requestAuthorizationIfNeeded();
    EXPECT_TRUE(waitToShow("\"Denied\""));
    EXPECT_TRUE(waitForDot("locationValue", pui::Color::red(), pui::Color::green()));

    tap("locationButton");
    EXPECT_EQ(locationButtonPresses, 1);
    EXPECT_TRUE(shows("Open System Settings for Location Services"));
}

TEST_F(GeneralTabTest, ReachabilityFlipsTheServerRowAndItsDot)
{
    // The server's health answer decides, as the manager asks it, and the answer that arrives last
    // wins. The launched application gives its own verdict once it has seen the network path (the
    // health answer, or unreachable without a usable path), whenever that comes; after it, each
    // check asked here is the only one under way and its answer is the last word.
    int verdicts = -1; // the subscription first delivers the value at hand
    platform::AnyCancellable verdictWatch;
    launchRecordingExits([&](const std::shared_ptr<vitrane::app::Lifecycle>& lifecycle) {
        if (const auto reachability = lifecycle->serverReachability())
            verdictWatch = reachability->isReachable.publisher().sink([&](bool) { ++verdicts; });
    });
    ASSERT_TRUE(verdictWatch);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return verdicts > 0; }, std::chrono::seconds(20)));
    const auto reachability = lifecycle_->serverReachability();
    const auto answerHealth = [&](int status) {
        server_.script("GET", "/api/v1/authenticate/health", testsupport::ScriptedAnswer{.status = status});
        const int before = verdicts;
        reachability->checkServerConnectivity();
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return verdicts > before; }, std::chrono::seconds(20)));
        ASSERT_EQ(reachability->isReachable.get(), status == 200);
        if (host_)
            pump();
    };
    answerHealth(503);
    showTab();
    EXPECT_EQ(drawnText("serverValue"), "Not Connected");
    EXPECT_GT(dotPixels("serverValue", pui::Color::red()), 10);

    answerHealth(200);
    ASSERT_TRUE(waitForText("serverValue", "Connected")) << drawnText("serverValue");
    EXPECT_TRUE(waitForDot("serverValue", pui::Color::green(), pui::Color::red()));

    answerHealth(503);
    ASSERT_TRUE(waitForText("serverValue", "Not Connected")) << drawnText("serverValue");
    EXPECT_TRUE(waitForDot("serverValue", pui::Color::red(), pui::Color::green()));
}

// The settings window as staff read it over the launched application, on the private display:
// every word whole at the window's ideal and narrowest widths, the network as the program's own
// monitor reports the machine's path, and the serial number the device authorises with.
TEST_F(GeneralTabTest, TheWindowShowsWholeWordsTheProgramsNetworkAndTheAuthorisedSerialNumber)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    launchRecordingExits();
    const auto reachability = lifecycle_->serverReachability();
    ASSERT_TRUE(reachability);
    const bool onNetwork = foundation::network::makeSystemPathMonitor()->currentPath().status
        == foundation::network::NetworkPath::Status::satisfied;
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return reachability->isNetworkReachable.get() == onNetwork; }))
        << "the program's monitor does not report the machine's path";

    GtkApplication* application
        = gtk_application_new("com.vastel.ozt.VitraneApp.GeneralTabWindow", G_APPLICATION_NON_UNIQUE);
    ASSERT_TRUE(g_application_register(G_APPLICATION(application), nullptr, nullptr));
    auto scenes = std::make_unique<vitrane::app::ProgramScenes>(application);
    scenes->setLifecycleSource([this] { return lifecycle_; });
    scenes->openSettings();
    auto* window = scenes->settingsHost();
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
    auto& host = window->viewHost();

    const auto network = drawnTextIn(host.displayList(), host.frame("networkValue"));
    if (onNetwork)
        EXPECT_NE(network, "Not Connected") << "the machine's network is usable";
    else
        EXPECT_EQ(network, "Not Connected");
    const pui::Color dot = onNetwork ? pui::Color::green() : pui::Color::red();
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(*window, [&](const pui::Bitmap& shot) {
        const auto frame = host.frame("networkValue");
        const double scale = window->scale();
        return frame
            && pixelsOf(shot,
                   {frame->minX() * scale, frame->minY() * scale, frame->width() * scale, frame->height() * scale}, dot)
            > 10;
    })) << "the network's dot";
    EXPECT_EQ(drawnTextIn(host.displayList(), host.frame("serialNumberValue")), "C02SERIAL");

    for (const double width :
        {vitrane::app::SettingsZud::idealSize.width, vitrane::app::SettingsZud::minimumSize.width}) {
        host.setSize({width, vitrane::app::SettingsZud::idealSize.height});
        host.update();
        const auto list = host.displayList();
        for (const auto& item : list.items()) {
            const auto* text = std::get_if<pui::DisplayList::Text>(&item);
            if (!text || !text->layout)
                continue;
            // A line that starts neither after a blank nor after the text's own hyphen starts inside a word.
            PangoLayout* layout = text->layout->pangoLayout();
            const std::string whole = pango_layout_get_text(layout);
            for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
                const auto start = static_cast<std::size_t>(static_cast<PangoLayoutLine*>(line->data)->start_index);
                EXPECT_TRUE(start == 0 || start > whole.size()
                    || std::string(" \t\n-").find(whole[start - 1]) != std::string::npos)
                    << "\"" << whole << "\" broken at " << start << " at a width of " << width;
            }
        }
    }

    scenes.reset();
    testsupport::drainMainLoop();
    g_object_unref(application);
}
