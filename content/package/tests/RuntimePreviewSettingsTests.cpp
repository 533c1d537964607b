#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "content/builder/PreviewSettingsSaving.h"
#include "content/files/JSONCoding.h"
#include "content/package/Package.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/package/tests/PackageTestFolder.h"
#include "platform/defaults/UserDefaults.h"

using namespace vitrane::core;

namespace {

constexpr const char* previewPackageText = "0A1B2C3D-4E5F-4061-8283-A4B5C6D7E8F9";

// Every key a builder sends, with the Lindrel flag set and a store of number "R1".
boost::json::object fullSettingsObject()
{
    return boost::json::parse(R"({
        "packageID": "11111111-2222-4333-8444-555555555555",
        "previewPackageID": "0A1B2C3D-4E5F-4061-8283-A4B5C6D7E8F9",
        "country": {"countryName": "Canada", "countryCode2L": "CA", "countryCode3L": "CAN"},
        "store": {"storeName": "Main", "storeNumber": "R1", "latitude": 1, "longitude": 2, "timezone": "",
                  "city": {"cityName": "Ottawa"},
                  "country": {"countryName": "Canada", "countryCode2L": "CA", "countryCode3L": "CAN"},
                  "region": {"regionName": "", "regionCode": ""}, "distance": 0, "storeHourExist": false,
                  "defaultLocale": "en_CA", "supportedLocales": ["en_CA"]},
        "heroProducts": [{"name": "Phone", "manufacturerPartNumber": "P1", "customClassCode": "",
                          "customSubClassCode": "", "customPPNCode": ""}],
        "accessories": [],
        "isLindrel": true,
        "zmmDeviceType": "kiosk",
        "isAttractLoopDisabled": true,
        "unknown": 1})")
        .as_object();
}

std::string textOf(const boost::json::object& object)
{
    return boost::json::serialize(object);
}

} // namespace

TEST(RuntimePreviewSettingsCoding, OptionalKeysReadAsNoneOrFalseAndRequiredKeysFail)
{
    const auto full = decodeJSON<RuntimePreviewSettings>(textOf(fullSettingsObject()));
    ASSERT_TRUE(full.isSuccess());
    EXPECT_EQ(full.value().previewPackageID, foundation::UUID::fromString(previewPackageText));
    EXPECT_TRUE(full.value().isAttractLoopDisabled);
    EXPECT_EQ(full.value().store.storeNumber, "R1");
    EXPECT_EQ(full.value().country.countryCode3L, "CAN");

    struct Case {
        const char* name;
        const char* key;
        bool removed; // else set to null
        bool decodes;
    };
    const Case cases[] = {
        {"no isAttractLoopDisabled", "isAttractLoopDisabled", true, true},
        {"null isAttractLoopDisabled", "isAttractLoopDisabled", false, true},
        {"no previewPackageID", "previewPackageID", true, true},
        {"null previewPackageID", "previewPackageID", false, true},
        {"no zmmDeviceType", "zmmDeviceType", true, false},
        {"null zmmDeviceType", "zmmDeviceType", false, false},
        {"no packageID", "packageID", true, false},
        {"no store", "store", true, false},
        {"no heroProducts", "heroProducts", true, false},
        {"no isLindrel", "isLindrel", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = fullSettingsObject();
        if (c.removed)
            object.erase(c.key);
        else
            object[c.key] = nullptr;
        const auto read = decodeJSON<RuntimePreviewSettings>(textOf(object));
        ASSERT_EQ(read.isSuccess(), c.decodes);
        if (!c.decodes)
            continue;
        if (std::string_view(c.key) == "isAttractLoopDisabled")
            EXPECT_FALSE(read.value().isAttractLoopDisabled);
        else
            EXPECT_FALSE(read.value().previewPackageID.has_value());
    }

    // A value of the wrong type is no missing value.
    auto wrong = fullSettingsObject();
    wrong["isAttractLoopDisabled"] = "yes";
    EXPECT_TRUE(decodeJSON<RuntimePreviewSettings>(textOf(wrong)).isFailure());
}

TEST(RuntimePreviewSettingsCoding, NoPreviewIdentifierIsWrittenAsNullAndReadsBackNone)
{
    RuntimePreviewSettings settings;
    settings.zmmDeviceType = "kiosk";
    const auto written = encodeJSON(settings, {});
    ASSERT_TRUE(written.isSuccess());
    const auto object = boost::json::parse(written.value()).as_object();
    EXPECT_EQ(object.size(), 9U);
    ASSERT_TRUE(object.contains("previewPackageID"));
    EXPECT_TRUE(object.at("previewPackageID").is_null());
    EXPECT_EQ(object.at("packageID").as_string(), settings.packageID.uuidString());

    const auto read = decodeJSON<RuntimePreviewSettings>(written.value());
    ASSERT_TRUE(read.isSuccess());
    EXPECT_FALSE(read.value().previewPackageID.has_value());
    EXPECT_EQ(read.value(), settings);
}

TEST(RuntimePreviewSettingsEquality, ComparesStoresByNumberCountriesByCodesAndProductsInOrder)
{
    const auto base = decodeJSON<RuntimePreviewSettings>(textOf(fullSettingsObject())).value();

    auto renamedStore = base;
    renamedStore.store.storeName = "Elsewhere";
    renamedStore.store.latitude = 40;
    renamedStore.store.supportedLocales = {"fr_CA"};
    EXPECT_EQ(renamedStore, base);

    auto renamedCountry = base;
    renamedCountry.country.countryName = "Kanada";
    renamedCountry.country.locales = std::vector<std::string>{"de_DE"};
    EXPECT_EQ(renamedCountry, base);

    auto otherStore = base;
    otherStore.store.storeNumber = "R2";
    EXPECT_NE(otherStore, base);

    auto otherCountry = base;
    otherCountry.country.countryCode2L = "CB";
    EXPECT_NE(otherCountry, base);

    const Product first{"Phone", "P1", "", "", ""};
    const Product second{"Case", "C1", "", "", ""};
    auto ordered = base;
    ordered.heroProducts = {first, second};
    auto reversed = base;
    reversed.heroProducts = {second, first};
    EXPECT_NE(ordered, reversed);

    auto withoutPreview = base;
    withoutPreview.previewPackageID.reset();
    EXPECT_NE(withoutPreview, base);

    EXPECT_NE(RuntimePreviewSettings(), RuntimePreviewSettings());
}

TEST(RuntimePreviewSettingsFresh, StartsInTheUnitedStatesWithTheEmptyStore)
{
    const RuntimePreviewSettings fresh;
    EXPECT_EQ(fresh.country.countryName, "United States");
    EXPECT_EQ(fresh.country.countryCode3L, "USA");
    EXPECT_TRUE(fresh.store.storeNumber.empty());
    EXPECT_EQ(fresh.store.defaultLocale, "en_US");
    EXPECT_EQ(fresh.store.country.countryCode2L, "US");
    EXPECT_FALSE(fresh.previewPackageID.has_value());
    EXPECT_TRUE(fresh.zmmDeviceType.empty());
    EXPECT_FALSE(fresh.isLindrel || fresh.isAttractLoopDisabled);
}

TEST(RuntimePreviewSettingsFromPackage, FillsTheGapsFromTheManifestAndTheAttractLoops)
{
    const auto package = Package::make();
    const auto noPreview = RuntimePreviewSettings(*package);
    EXPECT_EQ(noPreview.packageID, package->manifest.identifier);
    EXPECT_EQ(noPreview.previewPackageID, package->manifest.identifier);
    // No device type and no attract loops.
    EXPECT_EQ(noPreview.zmmDeviceType, "");

    const auto preview = foundation::UUID::random();
    package->setPreviewPackageID(preview);
    Store store = Store::empty();
    store.storeNumber = "R7";
    store.country = Country{"Canada", "CA", "CAN", std::nullopt, std::nullopt};
    package->setStore(store);
    const auto settings = package->settings();
    settings->setAttractLoopsMap({{DeviceType{"code-1", "Counter"}, AttractLoop::deviceType("loop")}});

    const auto built = RuntimePreviewSettings(*package);
    EXPECT_EQ(built.previewPackageID, preview);
    EXPECT_EQ(built.store.storeNumber, "R7");
    // The store's country, not the package's locale.
    EXPECT_EQ(built.country.countryCode3L, "CAN");
    // The attract-loop key's name, not its code.
    EXPECT_EQ(built.zmmDeviceType, "Counter");
    EXPECT_FALSE(built.isAttractLoopDisabled);

    package->setZmmDeviceType("own");
    EXPECT_EQ(RuntimePreviewSettings(*package).zmmDeviceType, "own");
}

// The standard defaults in a temporary folder, and an empty table.
class RuntimePreviewSettingsTableTest : public ::testing::Test {
protected:
    RuntimePreviewSettingsTableTest()
    {
        platform::UserDefaults::setStorageFolder(folder_.path() / "defaults");
        RuntimePreviewSettingsTable::reset();
    }
    ~RuntimePreviewSettingsTableTest() override
    {
        platform::UserDefaults::standard()->synchronize();
        RuntimePreviewSettingsTable::reset();
    }

    packagetests::TemporaryFolder folder_;
};

// JSON has no form for a number that is not finite: such selections are not saved anywhere, and
// the encoder's error reaches the caller.
TEST_F(RuntimePreviewSettingsTableTest, AnEncodingErrorReachesTheCallerAndNothingIsStored)
{
    const auto saved = Package::make();
    saved->setZmmDeviceType("kiosk");
    ASSERT_FALSE(writeLocalSettings(*saved).has_value());
    const auto before = platform::UserDefaults::standard()->dataForKey("RuntimePreviewSettingsKey_V2");
    ASSERT_TRUE(before.has_value());
    const auto tableBefore = RuntimePreviewSettingsTable::snapshot();

    const auto broken = Package::make();
    auto store = broken->store();
    store.latitude = std::numeric_limits<double>::quiet_NaN();
    broken->setStore(store);
    const auto failure = writeLocalSettings(*broken);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, foundation::coding::CodingError::Kind::invalidValue);
    EXPECT_EQ(platform::UserDefaults::standard()->dataForKey("RuntimePreviewSettingsKey_V2"), before);
    EXPECT_EQ(RuntimePreviewSettingsTable::snapshot(), tableBefore);

    // The selections that do encode still save afterwards.
    saved->setZmmDeviceType("counter");
    ASSERT_FALSE(writeLocalSettings(*saved).has_value());
    EXPECT_EQ(RuntimePreviewSettingsTable::snapshot().at(saved->identifier()).zmmDeviceType, "counter");
}

TEST_F(RuntimePreviewSettingsTableTest, AWrittenTableReadsBackEqualFromANewSuite)
{
    const auto first = Package::make();
    first->setZmmDeviceType("kiosk");
    const auto second = Package::make();
    second->setHeroProducts({Product{"Phone", "P1", "", "", ""}});
    ASSERT_FALSE(writeLocalSettings(*first).has_value());
    ASSERT_FALSE(writeLocalSettings(*second).has_value());
    platform::UserDefaults::standard()->synchronize();

    // What another process would find in the same suite file.
    const platform::UserDefaults reopened(
        platform::UserDefaults::standard()->suiteName(), platform::UserDefaults::storageFolder());
    const auto data = reopened.dataForKey("RuntimePreviewSettingsKey_V2");
    ASSERT_TRUE(data.has_value());
    const std::string text(data->begin(), data->end());

    // One object keyed by the identifiers' upper-case text.
    const auto object = boost::json::parse(text).as_object();
    ASSERT_EQ(object.size(), 2U);
    EXPECT_TRUE(object.contains(first->identifier().uuidString()));
    EXPECT_TRUE(object.contains(second->identifier().uuidString()));

    const auto table = RuntimePreviewSettingsTable::decoded(text);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(*table, RuntimePreviewSettingsTable::snapshot());
    EXPECT_EQ(table->at(first->identifier()).zmmDeviceType, "kiosk");
    EXPECT_EQ(table->at(second->identifier()).heroProducts.size(), 1U);

    // A key that is no identifier spoils the table.
    EXPECT_FALSE(RuntimePreviewSettingsTable::decoded(R"({"not-an-id": {}})").has_value());
}

TEST_F(RuntimePreviewSettingsTableTest, DataThatIsNotJSONLeavesTheTableEmptyAndThePackageUsesItself)
{
    const std::string text = "{ not json";
    platform::UserDefaults::standard()->set(
        "RuntimePreviewSettingsKey_V2", platform::DefaultsValue::Data(text.begin(), text.end()));
    const auto package = Package::make();
    package->setZmmDeviceType("own");
    package->setHeroProducts({Product{"Phone", "P1", "", "", ""}});
    package->readLocalSettings();
    EXPECT_TRUE(RuntimePreviewSettingsTable::snapshot().empty());
    EXPECT_EQ(package->zmmDeviceType(), "own");
    EXPECT_EQ(package->heroProducts().size(), 1U);
    EXPECT_EQ(package->previewPackageID(), package->manifest.identifier);
}
