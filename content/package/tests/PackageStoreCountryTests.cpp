#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/builder/PackageOnDevicePreview.h"
#include "content/dataservices/SystemDataService.h"
#include "content/files/JSONCoding.h"
#include "content/package/OnDevicePreviewSettings.h"
#include "content/package/Package.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/package/tests/CatalogueServer.h"
#include "testsupport/MainLoop.h"

using namespace vitrane::core;
using packagetest::CatalogueAdapter;
using packagetest::CatalogueServer;

namespace {

std::string canadianStore(const std::string& number, const std::string& name)
{
    return R"({"storeName":")" + name + R"(","storeNumber":")" + number
        + R"(","latitude":1,"longitude":2,"timezone":"UTC","city":{"cityName":"C"},)"
          R"("country":{"countryName":"Canada","countryCode2L":"CA","countryCode3L":"CAN"},)"
          R"("region":{"regionName":"R","regionCode":"RC"},"distance":0,"storeHourExist":true,)"
          R"("defaultLocale":"fr_CA","supportedLocales":["fr_CA","en_CA"]})";
}

const Country canadaByCodes{"Canada", "CA", "CAN", std::nullopt, std::nullopt};

// The shared service filled with two Canadian stores, "12" listed before "3".
class PackageStoreCountryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        catalogue_ = std::make_unique<CatalogueServer>(std::map<std::string, std::string>{
            {"/api/v1/stores/countries",
                R"([{"countryName":"Canada","countryCode2L":"CA","countryCode3L":"CAN","supportedLocales":["fr_CA","en_CA"]},)"
                R"({"countryName":"United States","countryCode2L":"US","countryCode3L":"USA","supportedLocales":["en_US"]}])"},
            {"/api/v1/stores/", "[" + canadianStore("12", "Zed") + "," + canadianStore("3", "Alpha") + "]"},
        });
        const auto& service = SystemDataService::shared();
        service->configure(NetworkRequestManager::make(std::make_shared<CatalogueAdapter>(catalogue_->baseURL()), 20));
        service->fetchCountries();
        ASSERT_TRUE(testsupport::runMainLoopUntil(
            [&] { return service->stores()->count(canadaByCodes) == 1; }, std::chrono::seconds(20)));
    }
    static void TearDownTestSuite() { catalogue_.reset(); }

    static inline std::unique_ptr<CatalogueServer> catalogue_;
};

TEST_F(PackageStoreCountryTest, TheCountrysStoresOrderByNumberValue)
{
    const auto package = Package::make();
    package->setCountry(canadaByCodes);
    EXPECT_EQ(package->store().storeNumber, "3");
    EXPECT_EQ(package->currentLocale(), "fr_CA");

    // A real store of that country stays.
    package->setCurrentLocale("en_CA");
    package->setCountry(canadaByCodes);
    EXPECT_EQ(package->currentLocale(), "en_CA");
}

TEST_F(PackageStoreCountryTest, TheStoreFollowsTheSettingsCountries)
{
    const auto package = Package::make();
    auto settings = std::make_shared<PackageSettings>();
    settings->setCountries({canadaByCodes});
    package->setSettings(settings);
    package->checkStoreCountry();
    EXPECT_EQ(package->store().storeNumber, "3");

    package->setSettings(std::make_shared<PackageSettings>());
    package->checkStoreCountry();
    EXPECT_EQ(package->store().storeNumber, Store::defaultStore().storeNumber);
    EXPECT_EQ(package->currentLocale(), "en_US");
}

TEST_F(PackageStoreCountryTest, EverySettingsObjectTheStoreIsGivenIsChecked)
{
    const auto package = Package::make();
    auto canada = std::make_shared<PackageSettings>();
    canada->setCountries({canadaByCodes});
    package->setSettings(canada);
    EXPECT_EQ(package->store().storeNumber, "3");

    package->setCurrentLocale("en_CA");
    package->setSettings(std::make_shared<PackageSettings>());
    EXPECT_EQ(package->store().storeNumber, Store::defaultStore().storeNumber);
    EXPECT_EQ(package->currentLocale(), "en_US");
}

TEST_F(PackageStoreCountryTest, SavedSelectionsOfAnotherCountryTakeTheSettingsCountrysFirstStore)
{
    const auto package = Package::make();
    auto settings = std::make_shared<PackageSettings>();
    settings->setCountries({canadaByCodes});
    package->setSettings(settings);
    RuntimePreviewSettings selections;
    package->applyRuntimePreviewSettings(selections);
    // In the order the service holds, unsorted.
    EXPECT_EQ(package->store().storeNumber, "12");
}

TEST(RuntimePreviewSettingsCoding, KeysAndDefaults)
{
    RuntimePreviewSettings settings;
    settings.heroProducts = {{"Phone", "P1", "", "", ""}};
    const auto text = encodeJSON(settings).value();
    EXPECT_NE(text.find("\"previewPackageID\" : null"), std::string::npos) << text;
    const auto read = decodeJSON<RuntimePreviewSettings>(text);
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.value(), settings);
    EXPECT_FALSE(read.value().previewPackageID.has_value());

    auto object = boost::json::parse(text).as_object();
    object.erase("isAttractLoopDisabled");
    object.erase("previewPackageID");
    EXPECT_TRUE(decodeJSON<RuntimePreviewSettings>(boost::json::serialize(object)).isSuccess());
    object.erase("zmmDeviceType");
    EXPECT_TRUE(decodeJSON<RuntimePreviewSettings>(boost::json::serialize(object)).isFailure());

    // Stores by number, countries by codes; products in order.
    RuntimePreviewSettings other = settings;
    other.store.storeName = "Elsewhere";
    other.country.countryName = "Other name";
    EXPECT_EQ(other, settings);
    other.heroProducts.push_back({"Pad", "P2", "", "", ""});
    RuntimePreviewSettings swapped = other;
    std::swap(swapped.heroProducts[0], swapped.heroProducts[1]);
    EXPECT_NE(swapped, other);
    EXPECT_NE(RuntimePreviewSettings(), RuntimePreviewSettings());
}

TEST(RuntimePreviewSettingsCoding, ThePackagesDeviceTypeFallsBackToItsFirstAttractLoop)
{
    const auto package = Package::make();
    EXPECT_EQ(RuntimePreviewSettings(*package).zmmDeviceType, "");
    EXPECT_EQ(RuntimePreviewSettings(*package).previewPackageID, package->identifier());
    auto loops = package->settings()->attractLoopsMap();
    loops.emplace(DeviceType{"code", "Name"}, AttractLoop{});
    package->settings()->setAttractLoopsMap(loops);
    EXPECT_EQ(RuntimePreviewSettings(*package).zmmDeviceType, "Name");
}

TEST(OnDevicePreviewSettingsRecord, FromThePackageOrTheRuntimeSelections)
{
    const auto package = Package::make();
    package->setHeroProducts({{"Phone", "P1", "", "", ""}});
    package->setAccessories({{"Case", "C1", "", "", ""}});

    const auto own = onDevicePreviewSettings(*package, nullptr);
    EXPECT_EQ(own.heroProductMPN, "P1");
    EXPECT_EQ(own.heroProductName, "Phone");
    EXPECT_EQ(own.accessories, std::vector<std::string>{"C1"});
    EXPECT_EQ(own.storeDisplayName, " ");
    EXPECT_EQ(own.countryCode2L, "US");
    EXPECT_EQ(own.packageID, package->identifier());

    RuntimePreviewSettings selections;
    selections.country = canadaByCodes;
    selections.isLindrel = true;
    const auto selected = onDevicePreviewSettings(*package, &selections);
    EXPECT_EQ(selected.heroProductMPN, "P1");
    EXPECT_EQ(selected.heroProductName, "");
    EXPECT_TRUE(selected.accessories.empty());
    EXPECT_EQ(selected.countryCode2L, "CA");
    EXPECT_TRUE(selected.isLindrel);

    // No hero products: the name is written as an empty text; no archive, no key.
    const auto bare = Package::make();
    const auto text = encodeJSON(onDevicePreviewSettings(*bare, nullptr)).value();
    EXPECT_NE(text.find("\"heroProductName\" : \"\""), std::string::npos) << text;
    EXPECT_EQ(text.find("previewArchiveID"), std::string::npos);
    const auto read = decodeJSON<OnDevicePreviewSettings>(text);
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.value(), onDevicePreviewSettings(*bare, nullptr));

    auto object = boost::json::parse(text).as_object();
    object["packageID"] = "not a uuid";
    EXPECT_TRUE(decodeJSON<OnDevicePreviewSettings>(boost::json::serialize(object)).isFailure());
}

} // namespace
