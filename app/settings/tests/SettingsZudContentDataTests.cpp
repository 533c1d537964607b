// The Content tab's model against the test content server (regions and stores), a stand-in UPower
// on a bus of its own (the sync check), real preview folders in a temporary Documents folder and
// recording stand-ins for the shown document, the root view controller and the package loader.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/battery/InternalBattery.h"
#include "app/session/Session.h"
#include "app/settings/tests/SettingsContentTestSupport.h"
#include "foundation/logging/Level.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/power/UPowerBatterySource.h"
#include "testsupport/UPowerStandIn.h"

namespace {

using settings_tests::numbers;
using settings_tests::settingsJSON;

namespace fs = std::filesystem;
using settings_tests::ContentDataFixture;
using testsupport::ScriptedAnswer;
using vitrane::app::SettingsZudContentData;
using PackageDetails = SettingsZudContentData::PackageDetails;

constexpr const char* countriesPath = "/api/v1/stores/countries";
constexpr const char* storesPath = "/api/v1/stores/";

std::string countryJSON(const std::string& name, const std::string& code)
{
    return R"({"countryName":")" + name + R"(","countryCode2L":")" + code + R"(","countryCode3L":")" + code + R"(X"})";
}

std::string storeJSON(const std::string& number)
{
    return R"({"storeName":"Store )" + number + R"(","storeNumber":")" + number
        + R"(","latitude":1,"longitude":2,"timezone":"Europe/Vienna","city":{"cityName":"Wien"},"country":)"
        + countryJSON("Austria", "AT") + R"(,"region":{"regionName":"EU","regionCode":"EU"},"distance":0,)"
        + R"("storeHourExist":false,"defaultLocale":"de_AT","supportedLocales":["de_AT"]})";
}

vitrane::core::Country country(const std::string& name, const std::string& code)
{
    vitrane::core::Country made;
    made.countryName = name;
    made.countryCode2L = code;
    made.countryCode3L = code + "X";
    return made;
}

vitrane::core::Store store(const std::string& number)
{
    vitrane::core::Store made;
    made.storeName = "Store " + number;
    made.storeNumber = number;
    return made;
}

std::string list(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (const auto& item : items)
        text += (text.size() > 1 ? "," : "") + item;
    return text + "]";
}

std::vector<std::string> names(const std::vector<vitrane::core::Country>& countries)
{
    std::vector<std::string> found;
    for (const auto& country : countries)
        found.push_back(country.countryName);
    return found;
}

class ContentDataTest : public ContentDataFixture {
protected:
    void loadRegions()
    {
        data_->loadRegions();
        EXPECT_TRUE(data_->loadingRegions.get());
        ASSERT_TRUE(waitFor([&] { return !data_->loadingRegions.get(); }));
    }
    void loadStores()
    {
        data_->loadStores();
        ASSERT_TRUE(waitFor([&] { return !data_->loadingStores.get(); }));
    }
    // A preview folder with its settings (none: no settings file) modified at the given age.
    fs::path preview(const std::string& folder, std::optional<std::string> settings, std::chrono::hours age = {})
    {
        const auto path = previews() / folder;
        fs::create_directories(path);
        if (settings)
            std::ofstream(path / "settings.json") << *settings;
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
        return path;
    }
    std::optional<std::vector<PackageDetails>> scanPreviews()
    {
        bool done = false;
        data_->loadPreviews([&] { done = true; });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return data_->previouslyPreviewedPackages.get();
    }
    std::optional<std::string> storedNumber() const
    {
        return standard_->stringForKey(std::string(SettingsZudContentData::storeNumberKey));
    }
};

// --- Regions

TEST_F(ContentDataTest, RegionsAreSortedByCodePointWithTheServersFirstOneSelected)
{
    makeData();
    struct Row {
        const char* name;
        std::vector<std::string> answer;
        std::vector<std::string> listed;
        std::optional<std::string> selected;
    };
    for (const auto& row : {
             Row{"code points", {countryJSON("Österreich", "AT"), countryJSON("Belgium", "BE"), countryJSON("austria", "AU")},
                 {"Belgium", "austria", "Österreich"}, "Österreich"},
             Row{"server order", {countryJSON("Germany", "DE"), countryJSON("Austria", "AT")}, {"Austria", "Germany"},
                 "Germany"},
             Row{"none", {}, {}, std::nullopt},
         }) {
        SCOPED_TRACE(row.name);
        server_.script("GET", countriesPath, ScriptedAnswer{.body = list(row.answer)});
        loadRegions();
        EXPECT_EQ(names(data_->regions.get()), row.listed);
        const auto& selected = data_->selectedRegion.get();
        EXPECT_EQ(selected ? std::optional(selected->countryName) : std::nullopt, row.selected);
    }
}

TEST_F(ContentDataTest, AFailedRegionRequestKeepsListAndSelection)
{
    makeData();
    server_.script("GET", countriesPath, ScriptedAnswer{.body = list({countryJSON("Germany", "DE"), countryJSON("Austria", "AT")})});
    loadRegions();
    for (const auto& [name, answer] : {std::pair{"server error", ScriptedAnswer{.status = 500, .body = "{}"}},
             std::pair{"bad body", ScriptedAnswer{.body = R"([{"countryName":7}])"}}}) {
        SCOPED_TRACE(name);
        server_.script("GET", countriesPath, answer);
        loadRegions();
        EXPECT_EQ(names(data_->regions.get()), (std::vector<std::string>{"Austria", "Germany"}));
        ASSERT_TRUE(data_->selectedRegion.get());
        EXPECT_EQ(data_->selectedRegion.get()->countryName, "Germany");
    }
}

// --- Stores

TEST_F(ContentDataTest, StoresOfTheRegionAreSortedAsTextAndTheFirstIsSelectedAndStored)
{
    makeData();
    data_->selectedRegion = country("Austria", "AT");
    location = platform::Coordinate{48.2, 16.37};
    server_.script("GET", storesPath, ScriptedAnswer{.body = list({storeJSON("999"), storeJSON("1000"), storeJSON("R12")})});
    loadStores();

    EXPECT_EQ(numbers(data_->stores.get()), (std::vector<std::string>{"1000", "999", "R12"}));
    ASSERT_TRUE(data_->selectedStore.get());
    EXPECT_EQ(data_->selectedStore.get()->storeNumber, "1000");
    EXPECT_EQ(storedNumber(), "1000");
    ASSERT_TRUE(lifecycle_->session()->selectedCountry.get());
    EXPECT_EQ(lifecycle_->session()->selectedCountry.get()->countryCode2L, "AT");
    const auto sent = server_.requests(storesPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameter("country-code-2l"), "AT");
    EXPECT_EQ(std::stod(sent[0].parameter("latitude").value_or("0")), 48.2);
    EXPECT_EQ(std::stod(sent[0].parameter("longitude").value_or("0")), 16.37);

    // Choosing no store removes the number; choosing one writes it.
    data_->selectedStore = std::nullopt;
    EXPECT_EQ(storedNumber(), std::nullopt);
    data_->selectedStore = data_->stores.get().back();
    EXPECT_EQ(storedNumber(), "R12");
}

TEST_F(ContentDataTest, StoresAreLoadedOnlyIntoAnEmptyListOfAChosenRegion)
{
    makeData();
    // Without a region nothing is sent.
    data_->loadStores();
    EXPECT_FALSE(data_->loadingStores.get());

    data_->selectedRegion = country("Austria", "AT");
    server_.script("GET", storesPath, ScriptedAnswer{.body = list({storeJSON("7")})});
    loadStores();
    EXPECT_FALSE(server_.requests(storesPath)[0].parameter("latitude"));
    ASSERT_EQ(server_.requests(storesPath).size(), 1u);

    // Another region with stores listed: nothing is sent and nothing changes.
    data_->selectedRegion = country("Belgium", "BE");
    data_->loadStores();
    EXPECT_FALSE(data_->loadingStores.get());
    EXPECT_EQ(lifecycle_->session()->selectedCountry.get()->countryCode2L, "AT");
    testsupport::drainMainLoop();
    EXPECT_EQ(server_.requests(storesPath).size(), 1u);
}

TEST_F(ContentDataTest, AFailedStoreRequestKeepsListAndSelection)
{
    makeData();
    data_->selectedRegion = country("Austria", "AT");
    server_.script("GET", storesPath, ScriptedAnswer{.body = list({storeJSON("7"), storeJSON("8")})});
    loadStores();
    for (const auto& [name, answer] : {std::pair{"server error", ScriptedAnswer{.status = 500, .body = "{}"}},
             std::pair{"bad body", ScriptedAnswer{.body = "[{}]"}}}) {
        SCOPED_TRACE(name);
        // The caller empties the list to load again; the selection stays until an answer replaces it.
        data_->stores = {};
        server_.script("GET", storesPath, answer);
        loadStores();
        EXPECT_TRUE(data_->stores.get().empty());
        ASSERT_TRUE(data_->selectedStore.get());
        EXPECT_EQ(data_->selectedStore.get()->storeNumber, "7");
        EXPECT_EQ(storedNumber(), "7");
    }
}

// --- The sync check

TEST_F(ContentDataTest, ThePlanogramSyncNeedsRegionStoreAndExternalPower)
{
    using testsupport::UPowerStandIn;
    UPowerStandIn upower({});
    ASSERT_TRUE(upower.ok());
    auto given = dataCollaborators();
    given.makeBattery = [address = upower.address()] {
        return std::make_unique<vitrane::app::battery::InternalBattery>(
            std::make_shared<platform::UPowerBatterySource>(address));
    };
    data_ = SettingsZudContentData::make(lifecycle_, given);

    upower.setDevices({UPowerStandIn::mainsDevice(true), UPowerStandIn::batteryDevice(40, 50, 1)});
    EXPECT_FALSE(data_->canSyncPlanogram()) << "no region";
    data_->selectedRegion = country("Austria", "AT");
    EXPECT_FALSE(data_->canSyncPlanogram()) << "no store";
    data_->selectedStore = store("R1");

    struct Row {
        const char* name;
        std::vector<UPowerStandIn::Device> devices;
        bool expected;
    };
    for (const auto& row : {
             Row{"no battery", {UPowerStandIn::mainsDevice(true), UPowerStandIn::mouseDevice()}, false},
             Row{"discharging", {UPowerStandIn::mainsDevice(false), UPowerStandIn::batteryDevice(40, 50, 2)}, false},
             Row{"power state unknown", {UPowerStandIn::batteryDevice(40, 50, 2)}, false},
             Row{"on mains", {UPowerStandIn::mainsDevice(true), UPowerStandIn::batteryDevice(40, 50, 1)}, true},
         }) {
        SCOPED_TRACE(row.name);
        upower.setDevices(row.devices);
        EXPECT_EQ(data_->canSyncPlanogram(), row.expected);
    }
}

// --- The installed package

TEST_F(ContentDataTest, TheInstalledPackageFollowsTheOpenDocumentAtCreation)
{
    makeData();
    EXPECT_EQ(data_->installedPackage.get(), std::nullopt) << "no document";

    display_->open(package("Without folder", std::nullopt));
    makeData();
    EXPECT_EQ(data_->installedPackage.get(), std::nullopt) << "a package without a folder";

    const auto shown = package("Spring", "packages/Spring.qvpkg");
    display_->open(shown);
    makeData();
    EXPECT_EQ(data_->installedPackage.get(), (PackageDetails{"Spring", *shown->url, shown->identifier()}));
}

TEST_F(ContentDataTest, RemovingDemoContentWithoutADocumentOnlyTellsTheWindows)
{
    makeData();
    int posted = 0;
    const auto observation = platform::NotificationCenter::defaultCenter().observe(
        std::string(SettingsZudContentData::demoContentChangedNotification), {}, std::nullopt,
        [&](const platform::Notification&) { ++posted; });
    data_->removeDemoContent();
    testsupport::drainMainLoop();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(display_->events->empty());
}

TEST_F(ContentDataTest, RemovingDemoContentClosesTheDocumentInOrderAndDeletesItsFolder)
{
    const auto shown = package("Spring", "packages/Spring.qvpkg");
    display_->open(shown);
    makeData();
    ASSERT_TRUE(data_->installedPackage.get());
    // A preview that appears meanwhile shows that the previews are read again.
    const auto id = foundation::UUID::random();
    preview(id.uuidString() + ".qvpkg", settingsJSON("Preview"));

    std::vector<std::string> seenWhenPosted{"not posted"};
    const auto observation = platform::NotificationCenter::defaultCenter().observe(
        std::string(SettingsZudContentData::demoContentChangedNotification), {}, std::nullopt,
        [&](const platform::Notification&) { seenWhenPosted = *display_->events; });
    data_->removeDemoContent();
    ASSERT_TRUE(waitFor([&] { return data_->previouslyPreviewedPackages.get().has_value(); }));

    EXPECT_TRUE(seenWhenPosted.empty()) << "the windows are told first";
    EXPECT_EQ(*display_->events, (std::vector<std::string>{"documentViewController = none",
                                     "removeDocumentViewControllers", "currentDocument = none", "close"}));
    EXPECT_FALSE(fs::exists(*shown->url));
    EXPECT_EQ(data_->installedPackage.get(), std::nullopt);
    ASSERT_EQ(data_->previouslyPreviewedPackages.get()->size(), 1u);
    EXPECT_EQ(data_->previouslyPreviewedPackages.get()->front().id, id);
}

TEST_F(ContentDataTest, AFailedRemovalIsLoggedAndKeepsPackageAndPreviews)
{
    // A name longer than any folder name can be: it cannot be looked at, let alone removed.
    const auto shown = package("Spring", std::nullopt);
    shown->url = temp_.path() / std::string(300, 'x');
    display_->open(shown);
    makeData();
    const auto before = data_->installedPackage.get();
    ASSERT_TRUE(before);
    preview(foundation::UUID::random().uuidString() + ".qvpkg", settingsJSON("Preview"));
    data_->removeDemoContent();
    ASSERT_TRUE(waitForLog("File name too long"));
    testsupport::drainMainLoop();
    EXPECT_EQ(data_->installedPackage.get(), before);
    EXPECT_EQ(data_->previouslyPreviewedPackages.get(), std::nullopt);
    EXPECT_EQ(display_->events->back(), "close") << "the document was closed already";
}

// --- Builder previews

TEST_F(ContentDataTest, FoldersThatAreNoPreviewsGiveNoList)
{
    makeData();
    const auto valid = preview(foundation::UUID::random().uuidString() + ".qvpkg", settingsJSON("Valid"));
    ASSERT_TRUE(scanPreviews());
    fs::remove_all(valid);

    preview("not-a-uuid.qvpkg", settingsJSON("No UUID"));
    preview(foundation::UUID::random().uuidString() + ".qvpkg", std::nullopt);
    preview(foundation::UUID::random().uuidString() + ".QVPKG", settingsJSON("Upper case"));
    preview(".hidden.qvpkg", settingsJSON("Hidden"));
    EXPECT_EQ(scanPreviews(), std::nullopt) << "none, not an empty list";
}

TEST_F(ContentDataTest, PreviewsAreListedNewestFirstAndUnreadableSettingsAreLoggedAndLeftOut)
{
    makeData();
    const auto older = foundation::UUID::random();
    const auto newer = foundation::UUID::random();
    const auto olderFolder = preview(older.uuidString() + ".qvpkg", settingsJSON("Older"), std::chrono::hours(48));
    const auto newerFolder = preview(newer.uuidString() + ".qvpkg", settingsJSON("Newer"), std::chrono::hours(1));
    const auto broken = preview(foundation::UUID::random().uuidString() + ".qvpkg", "{not json");

    const auto listed = scanPreviews();
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, (std::vector<PackageDetails>{{"Newer", newerFolder, newer}, {"Older", olderFolder, older}}));
    bool logged = false;
    for (const auto& [level, message] : log_.entries())
        logged = logged || (level == foundation::logging::Level::error && message.find(broken.string()) != std::string::npos);
    EXPECT_TRUE(logged);

    // A deleted preview goes from the list after the rescan.
    data_->deleteDemoPreviewContent(listed->front());
    EXPECT_FALSE(fs::exists(newerFolder));
    ASSERT_TRUE(waitFor([&] { return data_->previouslyPreviewedPackages.get()->size() == 1; }));
    EXPECT_EQ(data_->previouslyPreviewedPackages.get()->front().id, older);
}

TEST_F(ContentDataTest, AMissingPreviewsFolderIsLoggedAndKeepsTheEarlierList)
{
    makeData();
    preview(foundation::UUID::random().uuidString() + ".qvpkg", settingsJSON("Kept"));
    const auto earlier = scanPreviews();
    ASSERT_TRUE(earlier);
    fs::remove_all(previews());
    EXPECT_EQ(scanPreviews(), earlier);
    EXPECT_TRUE(logged("No such file or directory"));
}

// --- Opening a preview

TEST_F(ContentDataTest, OpeningAPreviewWithoutADocumentSwitchesToBuilderPreviewAndHandsItToTheLoader)
{
    makeData();
    const PackageDetails installed{"Shown before", temp_.path() / "elsewhere", foundation::UUID::random()};
    data_->installedPackage = installed;
    const PackageDetails chosen{"Preview", previews() / "x.qvpkg", foundation::UUID::random()};
    ASSERT_FALSE(lifecycle_->mode().isBuilderPreviewMode());

    data_->loadPreview(chosen);
    ASSERT_TRUE(waitFor([&] { return !loader_->calls.empty(); }));
    testsupport::drainMainLoop();

    EXPECT_TRUE(lifecycle_->mode().isBuilderPreviewMode());
    ASSERT_EQ(loader_->calls.size(), 1u);
    const auto& call = loader_->calls[0];
    EXPECT_EQ(call.packageID, chosen.id);
    EXPECT_EQ(call.packageURL, chosen.url);
    EXPECT_TRUE(call.sameLifecycle);
    // The mode is set on the main thread before the loader starts.
    EXPECT_TRUE(call.builderPreviewMode);
    EXPECT_TRUE(call.onMainThread);
    EXPECT_EQ(data_->installedPackage.get(), installed);
    EXPECT_TRUE(display_->events->empty());
}

TEST_F(ContentDataTest, OpeningAPreviewClosesTheShownDocumentFirst)
{
    display_->open(package("Spring", "packages/Spring.qvpkg"));
    makeData();
    ASSERT_TRUE(data_->installedPackage.get());
    data_->loadPreview({"Preview", previews() / "x.qvpkg", foundation::UUID::random()});
    ASSERT_TRUE(waitFor([&] { return !loader_->calls.empty() && !data_->installedPackage.get(); }));
    EXPECT_EQ(*display_->events, (std::vector<std::string>{"documentViewController = none",
                                     "removeDocumentViewControllers", "currentDocument = none", "close"}));
    EXPECT_TRUE(fs::exists(temp_.path() / "packages/Spring.qvpkg")) << "an opened preview deletes nothing";
}

} // namespace
