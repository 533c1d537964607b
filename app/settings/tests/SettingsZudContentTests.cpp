// The settings window's "Content" pane through the view runtime, headless, over a launched
// application, the test content server (regions and stores), a stand-in UPower (the sync check)
// and recording stand-ins for the shown document and the builder package loader: its two forms,
// the installed content and its removal, the locked device, region, store and planogram rows,
// the builder previews and the listeners that follow the displayed package and the activation.
#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/battery/InternalBattery.h"
#include "app/planogram/PlanogramViewInputs.h"
#include "app/planogram/PlanogramViewSyncData.h"
#include "app/server/ServerReachabilityManager.h"
#include "app/session/Session.h"
#include "app/settings/SettingsZudContent.h"
#include "app/settings/tests/SettingsContentTestSupport.h"
#include "content/dataservices/SystemDataService.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/power/UPowerBatterySource.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/SymbolCatalogue.h"
#include "platform/ui/runtime/BodyContext.h"
#include "testsupport/UPowerStandIn.h"
#include "testsupport/ui/UiTestSupport.h"

// Named: the topic's tests are compiled together.
namespace content_pane_tests {

using settings_tests::numbers;
using settings_tests::settingsJSON;

namespace fs = std::filesystem;
namespace pui = platform::ui;
using testsupport::ScriptedAnswer;
using testsupport::UPowerStandIn;
using vitrane::app::SettingsZudContent;
using vitrane::app::SettingsZudContentData;
using vitrane::core::Country;
using vitrane::core::Store;
using PackageDetails = SettingsZudContentData::PackageDetails;

constexpr const char* countriesPath = "/api/v1/stores/countries";
constexpr const char* storesPath = "/api/v1/stores/";

std::string countryJSON(const std::string& name, const std::string& code)
{
    return R"({"countryName":")" + name + R"(","countryCode2L":")" + code + R"(","countryCode3L":")" + code + R"(X"})";
}

std::string storeJSON(const std::string& number, const std::string& countryName, const std::string& code)
{
    return R"({"storeName":"Store )" + number + R"(","storeNumber":")" + number
        + R"(","latitude":1,"longitude":2,"timezone":"Europe/Vienna","city":{"cityName":"Wien"},"country":)"
        + countryJSON(countryName, code) + R"(,"region":{"regionName":"EU","regionCode":"EU"},"distance":0,)"
        + R"("storeHourExist":false,"defaultLocale":"de_AT","supportedLocales":["de_AT"]})";
}

std::string list(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (const auto& item : items)
        text += (text.size() > 1 ? "," : "") + item;
    return text + "]";
}

Country country(const std::string& name, const std::string& code)
{
    Country made;
    made.countryName = name;
    made.countryCode2L = code;
    made.countryCode3L = code + "X";
    return made;
}

Store store(const std::string& number, const Country& of)
{
    Store made;
    made.storeName = "Store " + number;
    made.storeNumber = number;
    made.country = of;
    return made;
}

class ContentPaneTest : public startup_tests::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        pui::installSymbolCatalogue();
        // As the application delegate does: the lifecycle is launched at its first read.
        SettingsZudContent::setApplicationLifecycle([this] {
            if (!lifecycle_) {
                ++launches;
                auto given = collaborators();
                given.builderPackageLoader = loader_;
                given.didMakeManagers = [this](const std::shared_ptr<vitrane::app::Lifecycle>& lifecycle) {
                    if (didMakeManagers)
                        didMakeManagers(lifecycle);
                };
                launch(std::move(given));
                lifecycle_->cancelAllSequences();
            }
            return lifecycle_;
        });
        SettingsZudContent::setDataFactory([this](std::shared_ptr<vitrane::app::Lifecycle> lifecycle) {
            EXPECT_EQ(lifecycle, lifecycle_);
            SettingsZudContentData::Collaborators given;
            given.previewsRoot = temp_.path() / "Documents";
            display_ = std::make_shared<settings_tests::RecordingDisplay>();
            if (shownPackage_)
                display_->open(shownPackage_);
            given.display = display_;
            if (upower_) {
                given.makeBattery = [address = upower_->address()] {
                    return std::make_unique<vitrane::app::battery::InternalBattery>(
                        std::make_shared<platform::UPowerBatterySource>(address));
                };
            }
            made.push_back(SettingsZudContentData::make(std::move(lifecycle), std::move(given)));
            return made.back();
        });
        SettingsZudContent::setDeviceLockSource([this] { return locked_; });
        // The sheet's sync model reaches no radio.
        SettingsZudContent::setPlanogramInputs([this] {
            vitrane::app::PlanogramViewInputs inputs;
            inputs.makeModel = [this] {
                vitrane::app::PlanogramViewSyncData::Collaborators given;
                given.session = lifecycle_->session();
                given.makeSettings = [] { return std::shared_ptr<SettingsZudContentData>(); };
                given.makeCommunicator = [] { return std::shared_ptr<vitrane::app::SKRBluetoothCommunicator>(); };
                given.makePeerSession = [] { return std::shared_ptr<vitrane::app::SKRMultipeerSession>(); };
                return vitrane::app::PlanogramViewSyncData::make(std::move(given));
            };
            inputs.hasInstalledProfiles = [] { return false; };
            return inputs;
        });
        fs::create_directories(previews());
    }
    void TearDown() override
    {
        host_.reset();
        made.clear();
        display_.reset();
        SettingsZudContent::setApplicationLifecycle({});
        SettingsZudContent::setDataFactory({});
        SettingsZudContent::setDeviceLockSource({});
        SettingsZudContent::setPlanogramInputs({});
        StartupFixture::TearDown();
    }

    // The launched application with a server token ("" counts as one).
    void signIn(std::optional<std::string> token = std::string())
    {
        SettingsZudContent::applicationLifecycle()->session()->qvxAuthToken = std::move(token);
    }

    // The tab: re-evaluated when `evaluations` changes, showing the pane while `shown` is true.
    void showTab(pui::Size size = {700, 900})
    {
        host_ = std::make_unique<pui::ViewHost>(
            testsupport::ui::bodyView([this](pui::BodyContext& context) {
                evaluations.emplace(context.state<int>(0));
                shown.emplace(context.state<bool>(true));
                if (!**shown)
                    return pui::View(pui::Text("No pane"));
                return pui::View(pui::VStack({pui::Text("Tab " + std::to_string(**evaluations)),
                    pui::makeView<SettingsZudContent>()}));
            }),
            size);
        pump();
    }
    SettingsZudContentData& data() { return *made.back(); }
    bool shows(const std::string& text) const { return host_->description().find(text) != std::string::npos; }
    bool has(const std::string& id) const { return host_->frame(pui::ViewId(id)).has_value(); }
    // Taps the middle of the view; whether a handler ran.
    bool tap(const std::string& id)
    {
        const auto frame = host_->frame(pui::ViewId(id));
        EXPECT_TRUE(frame) << id;
        if (!frame)
            return false;
        const bool ran = testsupport::ui::tapAt(*host_, testsupport::ui::centerOf(*frame));
        pump();
        return ran;
    }
    void pump() { ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_)); }
    bool waitFor(const std::function<bool()>& condition)
    {
        const bool met = testsupport::runMainLoopUntil(condition, std::chrono::seconds(20));
        pump();
        return met;
    }

    fs::path previews() const { return temp_.path() / "Documents" / "BuilderPreviews"; }
    PackageDetails preview(const std::string& name)
    {
        const auto id = foundation::UUID::random();
        const auto path = previews() / (id.uuidString() + ".qvpkg");
        fs::create_directories(path);
        std::ofstream(path / "settings.json") << settingsJSON(name);
        return {name, path, id};
    }
    // A package shown when the next content data is made, with a folder of its own.
    void showPackage(const std::string& name)
    {
        shownPackage_ = vitrane::core::Package::make();
        shownPackage_->settings()->setPackageName(name);
        shownPackage_->url = temp_.path() / "packages" / (name + ".qvpkg");
        fs::create_directories(*shownPackage_->url / "assets");
        std::ofstream(*shownPackage_->url / "settings.json") << "{}";
    }
    void makeInternal() { profiles_ = {vitrane::core::ConfigurationProfile::profile_QA}; }

    int launches = 0;
    // Told of the launched application's managers before any work of theirs has run.
    std::function<void(const std::shared_ptr<vitrane::app::Lifecycle>&)> didMakeManagers;
    bool locked_ = false;
    std::vector<std::shared_ptr<SettingsZudContentData>> made;
    std::shared_ptr<settings_tests::RecordingDisplay> display_;
    std::shared_ptr<settings_tests::RecordingLoader> loader_ = std::make_shared<settings_tests::RecordingLoader>();
    std::shared_ptr<vitrane::core::Package> shownPackage_;
    std::unique_ptr<UPowerStandIn> upower_;
    std::optional<pui::State<int>> evaluations;
    std::optional<pui::State<bool>> shown;
    std::unique_ptr<pui::ViewHost> host_;
};

// --- The pane's state and data

TEST_F(ContentPaneTest, ThePaneKeepsItsDataAndStateForItsPlaceAndRemovalStartsAfresh)
{
    showPackage("Spring");
    signIn();
    showTab();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->lifecycle(), lifecycle_);
    ASSERT_TRUE(waitFor([&] { return data().installedPackage.get().has_value(); }));
    EXPECT_FALSE(has("removeDemoContentConfirm")) << "no alert at first";
    tap("removeDemoContent");
    ASSERT_TRUE(has("removeDemoContentConfirm"));

    evaluations->set(1);
    pump();
    EXPECT_TRUE(shows("Tab 1"));
    EXPECT_TRUE(has("removeDemoContentConfirm")) << "the alert's flag is kept";
    EXPECT_EQ(made.size(), 1u) << "the factory runs once for the pane's place";

    shown->set(false);
    pump();
    shown->set(true);
    pump();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(made[1], made[0]);
    EXPECT_FALSE(has("removeDemoContentConfirm"));
    EXPECT_EQ(launches, 1);
}

TEST_F(ContentPaneTest, APaneObservesTheLifecyclesOwnSessionAndReachabilityAndMakesNothingUntilShown)
{
    EXPECT_EQ(launches, 0);
    // Built before any session exists: reading the lifecycle makes it, and its session.
    const SettingsZudContent pane;
    EXPECT_EQ(launches, 1);
    ASSERT_TRUE(lifecycle_);
    ASSERT_TRUE(pane.session());
    EXPECT_EQ(pane.session(), lifecycle_->session());
    ASSERT_TRUE(pane.serverReachability());
    EXPECT_EQ(pane.serverReachability(), lifecycle_->serverReachability());

    const SettingsZudContent another;
    EXPECT_EQ(another.session(), pane.session());
    EXPECT_EQ(another.serverReachability(), pane.serverReachability());
    EXPECT_TRUE(made.empty()) << "a pane never shown makes no content data";
    EXPECT_TRUE(server_.requests(countriesPath).empty());
}

// --- The two forms

TEST_F(ContentPaneTest, WithoutATokenOnlyTheReconfigureRowShowsAndEachPressReconfiguresOnce)
{
    signIn(std::nullopt);
    showTab();
    EXPECT_TRUE(has("reconfigureTitle"));
    EXPECT_TRUE(shows("Authenticate…"));
    for (const char* id : {"contentForm", "installedSection", "setupSection", "sync", "noContentInstalled"})
        EXPECT_FALSE(has(id)) << id;
    EXPECT_TRUE(server_.requests(countriesPath).empty()) << "the regions load with the content form";

    mark_ = log_.messages().size();
    EXPECT_TRUE(tap("authenticate"));
    EXPECT_EQ(logCount("Reconfigure Started"), 1u);
    EXPECT_TRUE(lifecycle_->mode().isReconfigureInProgress());
    lifecycle_->cancelAllSequences();
    EXPECT_TRUE(tap("authenticate"));
    EXPECT_EQ(logCount("Reconfigure Started"), 2u);
    lifecycle_->cancelAllSequences();

    // A token arriving switches the form by itself; an empty one counts.
    signIn("");
    pump();
    EXPECT_TRUE(has("contentForm"));
    EXPECT_FALSE(has("reconfigureTitle"));
}

TEST_F(ContentPaneTest, AnEmptyTokenShowsTheContentFormWhichLoadsTheRegionsAndSaysNoContentIsInstalled)
{
    server_.script("GET", countriesPath, ScriptedAnswer{.body = list({countryJSON("Austria", "AT")})});
    server_.script("GET", storesPath, ScriptedAnswer{.body = list({storeJSON("R1", "Austria", "AT")})});
    signIn("");
    showTab();
    EXPECT_TRUE(has("contentForm"));
    EXPECT_TRUE(has("noContentInstalled"));
    EXPECT_TRUE(shows("No Demo Content Installed"));
    EXPECT_FALSE(has("removeDemoContent"));
    EXPECT_FALSE(has("previewsSection")) << "not an internal device";
    EXPECT_FALSE(has("searchRegion"));
    const auto tree = host_->accessibilityTree();
    const auto* form = tree.find("Content");
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->children.empty()) << "the form's label leaves its controls readable";
    // The appearing form asks for the regions; the preselected region brings its stores.
    ASSERT_TRUE(waitFor([&] { return data().selectedStore.get().has_value(); }));
    EXPECT_EQ(server_.requests(countriesPath).size(), 1u);
    EXPECT_EQ(numbers(data().stores.get()), std::vector<std::string>{"R1"});
}

TEST_F(ContentPaneTest, TheAlertsCancelKeepsThePackageAndItsDestructiveButtonRemovesIt)
{
    showPackage("Spring");
    signIn();
    showTab();
    ASSERT_TRUE(waitFor([&] { return has("removeDemoContent"); }));
    EXPECT_TRUE(shows("Spring"));
    EXPECT_FALSE(has("noContentInstalled"));
    const auto tree = host_->accessibilityTree();
    const auto* remove = tree.find("Remove Demo Content");
    ASSERT_TRUE(remove) << tree.description();
    EXPECT_EQ(remove->value, "Spring");

    tap("removeDemoContent");
    ASSERT_TRUE(has("removeDemoContentCancel"));
    EXPECT_TRUE(shows("Removing Scovel's demo content will require a Plano sync to reinstall."));
    tap("removeDemoContentCancel");
    EXPECT_TRUE(waitFor([&] { return !has("removeDemoContentCancel"); }));
    EXPECT_TRUE(display_->events->empty());
    EXPECT_TRUE(fs::exists(*shownPackage_->url));
    EXPECT_TRUE(has("removeDemoContent"));

    tap("removeDemoContent");
    tap("removeDemoContentConfirm");
    ASSERT_TRUE(waitFor([&] { return has("noContentInstalled"); }));
    EXPECT_FALSE(fs::exists(*shownPackage_->url));
    EXPECT_FALSE(has("removeDemoContent"));
}

TEST_F(ContentPaneTest, ALockedDeviceDisablesEveryControlAndRedactsTheTitleButNotTheIdentifier)
{
    makeInternal();
    showPackage("Secret Spring");
    signIn();
    locked_ = true;
    showTab();
    ASSERT_TRUE(waitFor([&] { return has("removeDemoContent"); }));
    ASSERT_TRUE(waitFor([&] { return !data().loadingRegions.get(); }));
    const PackageDetails installed = *data().installedPackage.get();

    // No control answers: the remove button, the pickers, the search buttons.
    EXPECT_FALSE(tap("removeDemoContent"));
    EXPECT_FALSE(has("removeDemoContentConfirm"));
    for (const char* id : {"regionPicker", "searchRegion", "searchStore"})
        EXPECT_FALSE(tap(id)) << id;

    // The title's letters are not drawn: a bar takes their place; the identifier stays readable.
    const auto title = *host_->frame("installedTitle");
    const auto uuid = *host_->frame("installedTitle-uuid");
    const pui::Bitmap pixels = host_->render();
    auto darkIn = [&](const pui::Rect& frame) {
        int dark = 0;
        for (int y = int(frame.origin.y); y < int(frame.origin.y + frame.size.height); ++y)
            for (int x = int(frame.origin.x); x < int(frame.origin.x + frame.size.width); ++x) {
                const auto c = pixels.pixel(x, y);
                dark += c.r < 0.4 && c.g < 0.4 && c.b < 0.4 ? 1 : 0;
            }
        return dark;
    };
    EXPECT_EQ(darkIn(title), 0);
    EXPECT_TRUE(testsupport::ui::sameColor(pixels.pixel(int(title.origin.x + title.size.width / 2),
                                               int(title.origin.y + title.size.height / 2)),
        pui::Color::gray(0.5 * 0.35 + 0.65), 0.06));
    const std::string tree = host_->accessibilityTree().description();
    EXPECT_EQ(tree.find("label \"Secret Spring\""), std::string::npos) << tree;
    EXPECT_NE(tree.find(installed.id.uuidString()), std::string::npos) << tree;
    EXPECT_GT(uuid.size.width, 100);

    // Read at each rendering: unlocked, the next rendering draws the title and takes presses.
    locked_ = false;
    evaluations->set(1);
    data().loadingStores = false; // any change renders the pane again
    pump();
    const pui::Bitmap unlocked = host_->render();
    int letters = 0;
    for (int y = int(title.origin.y); y < int(title.origin.y + title.size.height); ++y)
        for (int x = int(title.origin.x); x < int(title.origin.x + title.size.width); ++x) {
            const auto c = unlocked.pixel(x, y);
            letters += c.r < 0.4 && c.g < 0.4 && c.b < 0.4 ? 1 : 0;
        }
    EXPECT_GT(letters, 20);
    EXPECT_TRUE(tap("removeDemoContent"));
    EXPECT_TRUE(has("removeDemoContentConfirm"));
}

// --- Region, store and planogram rows

TEST_F(ContentPaneTest, SpinnersShowInBothRowsWhileTheRegionsLoadAndInTheStoreRowWhileItsStoresLoad)
{
    signIn();
    showTab();
    ASSERT_TRUE(waitFor([&] { return !data().loadingRegions.get(); }));
    struct Row {
        const char* name;
        bool loadingRegions;
        bool loadingStores;
        bool regionSpinner;
        bool storeSpinner;
    };
    for (const auto& row : {
             Row{"regions loading", true, false, true, true},
             Row{"both loading", true, true, true, true},
             Row{"stores loading", false, true, false, true},
             Row{"nothing loading", false, false, false, false},
         }) {
        SCOPED_TRACE(row.name);
        data().loadingRegions = row.loadingRegions;
        data().loadingStores = row.loadingStores;
        pump();
        EXPECT_EQ(has("regionSpinner"), row.regionSpinner);
        EXPECT_EQ(has("regionPicker"), !row.regionSpinner);
        EXPECT_EQ(has("storeSpinner"), row.storeSpinner);
        EXPECT_EQ(has("storePicker"), !row.storeSpinner);
    }
}

TEST_F(ContentPaneTest, SyncOpensTheSheetOnlyOnMainsPowerWithAStoreWhileTheServerIsReachable)
{
    upower_ = std::make_unique<UPowerStandIn>(std::vector<UPowerStandIn::Device>{});
    ASSERT_TRUE(upower_->ok());
    // The launched application gives its own verdict on the server once it has seen the network
    // path (the health answer, or unreachable without a usable path), whenever that comes: the
    // rows set reachability themselves only after it, or it would overwrite a row's value.
    int verdicts = -1; // the subscription first delivers the value at hand
    platform::AnyCancellable verdictWatch;
    didMakeManagers = [&](const std::shared_ptr<vitrane::app::Lifecycle>& lifecycle) {
        if (const auto reachability = lifecycle->serverReachability())
            verdictWatch = reachability->isReachable.publisher().sink([&](bool) { ++verdicts; });
    };
    signIn();
    didMakeManagers = nullptr;
    ASSERT_TRUE(verdictWatch);
    showTab();
    ASSERT_TRUE(waitFor([&] { return !data().loadingRegions.get() && verdicts > 0; }));
    verdictWatch.cancel();
    const Country austria = country("Austria", "AT");
    struct Row {
        const char* name;
        bool mains;
        bool withStore;
        bool reachable;
        bool opens;
    };
    for (const auto& row : {
             Row{"on battery", false, true, true, false},
             Row{"without a store", true, false, true, false},
             Row{"server unreachable", true, true, false, false},
             Row{"all there", true, true, true, true},
         }) {
        SCOPED_TRACE(row.name);
        upower_->setDevices(row.mains
                ? std::vector<UPowerStandIn::Device>{UPowerStandIn::mainsDevice(true), UPowerStandIn::batteryDevice(40, 50, 1)}
                : std::vector<UPowerStandIn::Device>{UPowerStandIn::mainsDevice(false), UPowerStandIn::batteryDevice(40, 50, 2)});
        data().selectedRegion = austria;
        data().stores = std::vector<Store>{store("R1", austria)};
        data().selectedStore = row.withStore ? std::optional<Store>(store("R1", austria)) : std::nullopt;
        lifecycle_->serverReachability()->isReachable = row.reachable;
        pump();
        ASSERT_TRUE(has("sync"));
        EXPECT_EQ(tap("sync"), row.opens);
        EXPECT_EQ(has("planogramSheet"), row.opens);
    }
    // The sheet, at least 300 by 400 points, holds the planogram sync for the selected store.
    const auto sheet = *host_->frame("planogramSheet");
    EXPECT_GE(sheet.size.width, 300);
    EXPECT_GE(sheet.size.height, 400);
    EXPECT_TRUE(shows("PlanogramViewZud"));
}

class RegionChangeTest : public ContentPaneTest {
protected:
    void SetUp() override
    {
        ContentPaneTest::SetUp();
        server_.script("GET", countriesPath, ScriptedAnswer{.body = list({countryJSON("Austria", "AT"), countryJSON("Germany", "DE")})});
        server_.script("GET", storesPath, ScriptedAnswer{.body = list({storeJSON("A1", "Austria", "AT")})});
        signIn();
        showTab();
        ASSERT_TRUE(waitFor([&] { return data().selectedStore.get().has_value(); }));
    }
    std::size_t storeRequests(const std::string& code) const
    {
        std::size_t count = 0;
        for (const auto& request : server_.requests(storesPath)) {
            const auto found = request.parameters.find("country-code-2l");
            count += found != request.parameters.end() && found->second == code ? 1 : 0;
        }
        return count;
    }
};

TEST_F(RegionChangeTest, AnotherRegionClearsTheStoreAndLoadsItsStoresAndTheStoresOwnRegionChangesNothing)
{
    const Country austria = country("Austria", "AT");
    const Country germany = country("Germany", "DE");
    server_.script("GET", storesPath, ScriptedAnswer{.body = list({storeJSON("D2", "Germany", "DE"), storeJSON("D1", "Germany", "DE")})});
    struct Row {
        const char* name;
        std::optional<Store> selected;
        Country from;
        Country to;
        bool cleared;
    };
    for (const auto& row : {
             Row{"a store of another country", store("A1", austria), austria, germany, true},
             Row{"the selected store's own region", store("D1", germany), austria, germany, false},
             Row{"no store selected", std::nullopt, austria, germany, true},
         }) {
        SCOPED_TRACE(row.name);
        data().selectedRegion = row.from;
        pump();
        ASSERT_TRUE(waitFor([&] { return !data().loadingStores.get(); }));
        data().stores = std::vector<Store>{store("X9", row.from)};
        data().selectedStore = row.selected;
        pump();
        const auto before = storeRequests("DE");
        data().selectedRegion = row.to;
        pump();
        if (row.cleared) {
            ASSERT_TRUE(waitFor([&] { return storeRequests("DE") == before + 1 && !data().loadingStores.get(); }));
            EXPECT_EQ(numbers(data().stores.get()), (std::vector<std::string>{"D1", "D2"}));
            EXPECT_EQ(data().selectedStore.get()->storeNumber, "D1") << "the region's first store";
        } else {
            testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
            EXPECT_EQ(storeRequests("DE"), before);
            EXPECT_EQ(numbers(data().stores.get()), std::vector<std::string>{"X9"});
            EXPECT_EQ(data().selectedStore.get(), row.selected);
        }
    }
}

TEST_F(RegionChangeTest, AStoreTheSessionTakesSwitchesRegionListAndSelectionFromTheSystemDataService)
{
    // The system data service as the program configures it: countries, then their stores.
    server_.script("GET", storesPath, ScriptedAnswer{.body = list({storeJSON("D1", "Germany", "DE"), storeJSON("D2", "Germany", "DE"), storeJSON("A1", "Austria", "AT")})});
    const auto& service = vitrane::core::SystemDataService::shared();
    service->configure(lifecycle_->networkManager());
    service->fetchCountries();
    ASSERT_TRUE(waitFor([&] { return service->stores().get().size() == 2; }));

    const Country germany = country("Germany", "DE");
    Store picked = store("D2", germany);
    lifecycle_->session()->selectedStore = picked;
    ASSERT_TRUE(waitFor([&] { return data().selectedStore.get() == picked; }));
    EXPECT_EQ(data().selectedRegion.get(), germany);
    EXPECT_EQ(numbers(data().stores.get()), numbers(service->stores().get().at(germany)));
    EXPECT_EQ(standard_->stringForKey("storeNumber"), "D2");
    testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(data().selectedStore.get(), picked) << "the region change that follows keeps it";

    // A country the service has no stores for keeps the list.
    const auto kept = numbers(data().stores.get());
    Store elsewhere = store("F1", country("France", "FR"));
    lifecycle_->session()->selectedStore = elsewhere;
    ASSERT_TRUE(waitFor([&] { return data().selectedStore.get() == elsewhere; }));
    EXPECT_EQ(data().selectedRegion.get(), country("France", "FR"));
    EXPECT_EQ(numbers(data().stores.get()), kept);
    service->configure(nullptr);
}

TEST_F(ContentPaneTest, TheSearchButtonsShowOnlyOnInternalDevicesAndOpenTheStoreSearchWindow)
{
    std::vector<std::string> opened;
    makeInternal();
    signIn();
    host_ = std::make_unique<pui::ViewHost>(
        pui::View(pui::makeView<SettingsZudContent>())
            .environment<vitrane::app::OpenWindowKey>(
                vitrane::app::OpenWindowAction{[&](const std::string& id) { opened.push_back(id); }}),
        pui::Size{700, 900});
    pump();
    ASSERT_TRUE(waitFor([&] { return !data().loadingRegions.get(); }));
    EXPECT_TRUE(tap("searchRegion"));
    EXPECT_TRUE(tap("searchStore"));
    EXPECT_EQ(opened, (std::vector<std::string>{"storeSearch", "storeSearch"}));
    const auto tree = host_->accessibilityTree();
    EXPECT_TRUE(tree.find("Search for Store"));
    EXPECT_TRUE(tree.find("Search for Region"));
}

// --- Builder previews

TEST_F(ContentPaneTest, WithoutProfilesThereIsNoPreviewsSectionAndNoScan)
{
    preview("Unseen");
    signIn();
    showTab();
    testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(has("previewsSection"));
    EXPECT_EQ(data().previouslyPreviewedPackages.get(), std::nullopt);
}

TEST_F(ContentPaneTest, AnEmptyPreviewsFolderSaysNoPreviewsAvailable)
{
    makeInternal();
    signIn();
    showTab();
    ASSERT_TRUE(waitFor([&] { return has("previewsSection"); }));
    EXPECT_TRUE(has("noPreviews"));
    EXPECT_TRUE(shows("No Previews Available"));
}

TEST_F(ContentPaneTest, PreviewIconsFollowLoadingAndInstalledAndOpeningTheShownOneDoesNothing)
{
    makeInternal();
    const PackageDetails first = preview("First");
    const PackageDetails second = preview("Second");
    signIn();
    showTab();
    ASSERT_TRUE(waitFor([&] { return has("preview-" + second.id.uuidString()); }));
    // No other spinner in the form: regions and stores have been asked for.
    ASSERT_TRUE(waitFor([&] { return !data().loadingRegions.get() && !data().loadingStores.get(); }));
    const std::string a = first.id.uuidString();
    const std::string b = second.id.uuidString();
    // The first preview is the displayed package.
    data().installedPackage = PackageDetails{"First", first.url, first.id};
    pump();
    auto greenIn = [&](const std::string& id) {
        const auto frame = *host_->frame(pui::ViewId(id));
        const auto pixels = host_->render();
        int green = 0;
        for (int y = int(frame.origin.y); y < int(frame.origin.y + frame.size.height); ++y)
            for (int x = int(frame.origin.x); x < int(frame.origin.x + frame.size.width); ++x)
                green += testsupport::ui::sameColor(pixels.pixel(x, y), pui::Color::green(), 0.1) ? 1 : 0;
        return green;
    };
    ASSERT_TRUE(testsupport::ui::waitForPictures(*host_));
    EXPECT_GT(greenIn("previewState-" + a), 20) << "the displayed preview's green check";
    EXPECT_EQ(greenIn("previewState-" + b), 0) << "the download symbol";
    EXPECT_FALSE(shows("ProgressView"));

    // Opening the displayed one does nothing.
    tap("openPreview-" + a);
    EXPECT_TRUE(loader_->calls.empty());
    EXPECT_GT(greenIn("previewState-" + a), 20);

    // Opening the other shows its spinner until any package has been displayed.
    tap("openPreview-" + b);
    ASSERT_TRUE(waitFor([&] { return !loader_->calls.empty(); }));
    EXPECT_EQ(loader_->calls[0].packageID, second.id);
    EXPECT_TRUE(shows("ProgressView"));
    EXPECT_EQ(greenIn("previewState-" + b), 0);
    const auto tooltipHelp = host_->accessibilityTree().description();
    EXPECT_NE(tooltipHelp.find("Installed"), std::string::npos);

    platform::NotificationCenter::defaultCenter().post(
        std::string(vitrane::app::LifecycleNotificationName::packageChanged));
    ASSERT_TRUE(waitFor([&] { return !shows("ProgressView"); }));
}

TEST_F(ContentPaneTest, DeletingByButtonOrMenuRemovesThePreviewAndRescans)
{
    makeInternal();
    const PackageDetails first = preview("First");
    const PackageDetails second = preview("Second");
    signIn();
    showTab();
    const std::string a = first.id.uuidString();
    const std::string b = second.id.uuidString();
    ASSERT_TRUE(waitFor([&] { return has("preview-" + a) && has("preview-" + b); }));

    tap("removePreview-" + a);
    ASSERT_TRUE(waitFor([&] { return !has("preview-" + a); }));
    EXPECT_FALSE(fs::exists(first.url));

    // The context menu: a secondary click on the row, then its one item.
    ASSERT_TRUE(host_->secondaryClick(testsupport::ui::centerOf(*host_->frame(pui::ViewId("preview-" + b)))));
    pump();
    ASSERT_TRUE(has("deletePreviewMenuItem-" + b));
    EXPECT_TRUE(shows("Delete Preview for \\\"Second\\\""));
    tap("deletePreviewMenuItem-" + b);
    ASSERT_TRUE(waitFor([&] { return has("noPreviews"); }));
    EXPECT_FALSE(fs::exists(second.url));
}

TEST_F(ContentPaneTest, EachShownSectionListensOnceAndStopsWhenItGoes)
{
    makeInternal();
    preview("First");
    signIn();
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto before = center.observerCount();
    showTab();
    ASSERT_TRUE(waitFor([&] { return data().previouslyPreviewedPackages.get().has_value(); }));
    // One for the displayed package, one for the activation.
    EXPECT_EQ(center.observerCount(), before + 2);

    // Shown, hidden and shown again several times: still one listener each.
    for (int round = 0; round < 3; ++round) {
        shown->set(false);
        pump();
        EXPECT_EQ(center.observerCount(), before);
        shown->set(true);
        pump();
    }
    EXPECT_EQ(center.observerCount(), before + 2);
    ASSERT_TRUE(waitFor([&] { return data().previouslyPreviewedPackages.get().has_value(); }));

    // One notification, one scan: a preview added meanwhile and the publications counted.
    int scans = 0;
    const auto watch = data().previouslyPreviewedPackages.publisher().sink(
        [&](const std::optional<std::vector<PackageDetails>>&) { ++scans; });
    const int initial = scans;
    const PackageDetails added = preview("Added");
    center.post(std::string(platform::ApplicationNotification::didBecomeActive));
    ASSERT_TRUE(waitFor([&] { return has("preview-" + added.id.uuidString()); }));
    testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(scans - initial, 1);

    // A displayed package rescans once too.
    const PackageDetails later = preview("Later");
    center.post(std::string(vitrane::app::LifecycleNotificationName::packageChanged));
    ASSERT_TRUE(waitFor([&] { return has("preview-" + later.id.uuidString()); }));
    testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(scans - initial, 2);
}

} // namespace content_pane_tests
