#include <chrono>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/session/ContentStatusMap.h"
#include "app/session/UserEventsSession.h"
#include "app/session/tests/SessionTestSupport.h"
#include "foundation/coding/Coding.h"
#include "foundation/utilities/UUID.h"

namespace session_property_tests {

namespace fs = std::filesystem;
using platform::DefaultsValue;
using vitrane::app::ContentAssetID;
using vitrane::app::Session;
using vitrane::app::essentials::LindrelApp;
using vitrane::app::essentials::ProductSet;
using vitrane::core::Product;
using vitrane::core::Store;
using Keys = Session::Keys;

std::string key(std::string_view name)
{
    return std::string(name);
}

Store store(std::string number, std::string name)
{
    Store value = Store::empty();
    value.storeNumber = std::move(number);
    value.storeName = std::move(name);
    value.latitude = 47.5;
    value.longitude = 8.25;
    value.timezone = "Europe/Zurich";
    value.supportedLocales = {"de_CH", "fr_CH"};
    return value;
}

std::string encoded(const Store& value)
{
    return foundation::coding::encode(value).value();
}

ProductSet productSet(std::optional<std::string> planogramID, bool isLindrel)
{
    vitrane::app::essentials::Product hero;
    hero.name = "Hero";
    hero.partNumber = "H1";
    return ProductSet(hero, {}, std::move(planogramID), std::string("PKG-9"), isLindrel, {});
}

using SessionTest = session_tests::SessionFixture;

TEST_F(SessionTest, BootstrappedStoreWritesItsTextAndTheTwoGroupKeysAndNothingRemovesAllThree)
{
    auto session = make();
    const auto chosen = store("R123", "Zurich Bahnhofstrasse");
    session->setBootstrappedStore(chosen);

    EXPECT_EQ(standard_->stringForKey(key(Keys::bootstrappedStore)), encoded(chosen));
    EXPECT_EQ(group_->stringForKey("bootstrappedStoreNumberKey"), "R123");
    EXPECT_EQ(group_->stringForKey("bootstrappedStoreKey"), "Zurich Bahnhofstrasse");
    EXPECT_FALSE(group_->objectForKey("bootstrappedStoreObject"));
    ASSERT_TRUE(session->bootstrappedStore());
    EXPECT_EQ(encoded(*session->bootstrappedStore()), encoded(chosen));

    session->setBootstrappedStore(std::nullopt);
    EXPECT_FALSE(standard_->objectForKey("bootstrappedStoreObject"));
    EXPECT_FALSE(group_->objectForKey("bootstrappedStoreNumberKey"));
    EXPECT_FALSE(group_->objectForKey("bootstrappedStoreKey"));
    EXPECT_FALSE(session->bootstrappedStore());
}

TEST_F(SessionTest, WithoutAGroupSuiteOnlyTheStandardKeysChange)
{
    group_->set("bootstrappedStoreNumberKey", "OLD");
    auto session = make(false);
    session->setBootstrappedStore(store("R123", "Zurich"));
    session->setDeviceID("4711");
    session->setSavedPlanogramID("PLANO-1");

    EXPECT_TRUE(standard_->objectForKey("bootstrappedStoreObject"));
    EXPECT_EQ(standard_->stringForKey("deviceIDKey"), "4711");
    EXPECT_EQ(standard_->stringForKey("selectedPlanogramID"), "PLANO-1");
    EXPECT_EQ(group_->dictionaryRepresentation(),
        (platform::UserDefaults::Dictionary{{"bootstrappedStoreNumberKey", DefaultsValue("OLD")}}));
    EXPECT_EQ(session->deviceID(), "4711");
    EXPECT_EQ(session->savedPlanogramID(), "PLANO-1");
}

TEST_F(SessionTest, DeviceIDAndSavedPlanogramGoToBothSuitesAndNothingRemovesThemFromBoth)
{
    auto session = make();
    session->setDeviceID("4711");
    session->setSavedPlanogramID("PLANO-1");
    for (const auto& suite : {standard_, group_}) {
        EXPECT_EQ(suite->stringForKey("deviceIDKey"), "4711");
        EXPECT_EQ(suite->stringForKey("selectedPlanogramID"), "PLANO-1");
    }
    // Reads come from the standard suite.
    group_->set("deviceIDKey", "9999");
    EXPECT_EQ(session->deviceID(), "4711");

    session->setDeviceID(std::nullopt);
    session->setSavedPlanogramID(std::nullopt);
    for (const auto& suite : {standard_, group_}) {
        EXPECT_FALSE(suite->objectForKey("deviceIDKey"));
        EXPECT_FALSE(suite->objectForKey("selectedPlanogramID"));
    }
}

TEST_F(SessionTest, TheSelectedStoreKeepsTheStoreNumberDefault)
{
    standard_->set("selectedPlanogramID", "KEPT");
    auto session = make();
    int announcements = 0;
    auto watching = session->objectWillChange().sink([&](platform::Void) { ++announcements; });

    session->selectedStore = store("R456", "Basel");
    EXPECT_EQ(standard_->stringForKey("storeNumber"), "R456");
    EXPECT_EQ(announcements, 1);
    session->selectedStore.set(std::nullopt);
    EXPECT_FALSE(standard_->objectForKey("storeNumber"));
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(standard_->stringForKey("selectedPlanogramID"), "KEPT");
}

TEST_F(SessionTest, TheSelectedProductSetCopiesItsIdentifiersAndLindrelFlag)
{
    standard_->set("selectedPlanogramID", "KEPT");
    auto session = make();
    session->selectedProductSet = productSet(std::string("PLANO-7"), true);
    EXPECT_EQ(session->selectedPlanogramID, "PLANO-7");
    EXPECT_EQ(session->selectedPackageID, "PKG-9");
    EXPECT_EQ(standard_->objectForKey("isLindrelDevice"), DefaultsValue(true));
    EXPECT_TRUE(session->isLindrelDevice());

    // An empty planogram identifier empties the copy.
    session->selectedProductSet = productSet(std::string(), false);
    EXPECT_EQ(session->selectedPlanogramID.value_or(""), "");
    EXPECT_EQ(standard_->objectForKey("isLindrelDevice"), DefaultsValue(false));

    session->selectedProductSet = productSet(std::string("PLANO-8"), true);
    session->selectedProductSet = std::nullopt;
    EXPECT_FALSE(session->selectedPlanogramID);
    EXPECT_FALSE(session->selectedPackageID);
    EXPECT_EQ(standard_->objectForKey("isLindrelDevice"), DefaultsValue(false));
    EXPECT_EQ(standard_->stringForKey("selectedPlanogramID"), "KEPT");
}

TEST_F(SessionTest, TheLocalContentStatusMapKeepsKnownKindsWithTextValues)
{
    struct Case {
        const char* name;
        std::optional<DefaultsValue> saved;
        vitrane::app::ContentStatusMap::Map expected;
    };
    const std::vector<Case> cases{
        {"absent", std::nullopt, {}},
        {"unknown key and number value",
            DefaultsValue(DefaultsValue::Dictionary{{"packageServerNotifyUUID", DefaultsValue("P-1")},
                {"somethingElse", DefaultsValue("X")}, {"zmmServerNotifyUUID", DefaultsValue(42)}}),
            {{ContentAssetID::package, "P-1"}}},
        {"no dictionary", DefaultsValue("packageServerNotifyUUID"), {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.saved)
            standard_->set("contentStatusValues", *test.saved);
        else
            standard_->removeObject("contentStatusValues");
        auto session = make();
        const auto map = session->localContentStatusMap();
        EXPECT_EQ(map->map(), test.expected);
        // Read once, then kept in memory.
        standard_->removeObject("contentStatusValues");
        EXPECT_EQ(session->localContentStatusMap(), map);
    }
}

TEST_F(SessionTest, ListsDatesAndIntegersReadBackEqualAndUndecodableTextReadsAsNothing)
{
    auto session = make();
    const std::vector<Product> heroes{{"Phone \"Pro\"", "MPN-1", "C1", "S1", "P1"}, {"Tablet é", "MPN-2", "", "", ""}};
    const std::vector<Product> accessories{{"Case", "MPN-3", "C3", "", "P3"}};
    const std::vector<LindrelApp> apps{
        LindrelApp("com.example.one", "One", {{"de", "Eins"}}), LindrelApp("com.example.two", "Two", {})};
    const auto date = Session::Date(std::chrono::microseconds(1'700'000'000'123'456));

    session->setBootstrappedHeroProducts(heroes);
    session->setBootstrappedAccessoryProducts(accessories);
    session->setBootstrappedLindrelApps(apps);
    session->setBootstrappedVitraneBundlePosition(3);
    session->setAttractLoopExpiryTimestamp(std::numeric_limits<std::int64_t>::max());
    session->setBootstrappedLocale("de_CH");
    session->setBootstrappedTimezone("Europe/Zurich");
    session->setContentInstallDate(date);
    session->setContentUpdateCheckDate(date + std::chrono::seconds(1));
    session->setVideoInstallDate(date + std::chrono::seconds(2));
    session->setVideoUpdateDate(date + std::chrono::seconds(3));
    session->setPricingUpdatedDate(date + std::chrono::seconds(4));
    session->setPendingUpdateDate(date + std::chrono::seconds(5));
    session->setIsLindrelDevice(true);
    ASSERT_TRUE(standard_->synchronize());

    // The same through a session over the suite as the next run reads it.
    standard_ = reopenStandard();
    auto next = make();
    EXPECT_EQ(next->bootstrappedHeroProducts(), heroes);
    EXPECT_EQ(next->bootstrappedAccessoryProducts(), accessories);
    EXPECT_EQ(next->bootstrappedLindrelApps(), apps);
    EXPECT_TRUE(standard_->objectForKey("bootstrappedLindrelAppsJSON")->string());
    EXPECT_EQ(next->bootstrappedVitraneBundlePosition(), 3);
    EXPECT_EQ(next->attractLoopExpiryTimestamp(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(next->bootstrappedLocale(), "de_CH");
    EXPECT_EQ(next->bootstrappedTimezone(), "Europe/Zurich");
    EXPECT_EQ(next->contentInstallDate(), date);
    EXPECT_EQ(next->contentUpdateCheckDate(), date + std::chrono::seconds(1));
    EXPECT_EQ(next->videoInstallDate(), date + std::chrono::seconds(2));
    EXPECT_EQ(next->videoUpdateDate(), date + std::chrono::seconds(3));
    EXPECT_EQ(next->pricingUpdatedDate(), date + std::chrono::seconds(4));
    EXPECT_EQ(next->pendingUpdateDate(), date + std::chrono::seconds(5));
    EXPECT_TRUE(next->isLindrelDevice());

    // Stored texts that do not decode, and values of another type, read as nothing.
    for (const auto* name : {"bootstrappedHeroProducts", "bootstrappedAccessoryProducts", "bootstrappedLindrelAppsJSON",
             "bootstrappedStoreObject"})
        standard_->set(name, "[{\"name\":");
    standard_->set("bootstrappedVitraneBundlePosition", "3");
    standard_->set("attractLoopExpiryTimestamp", 2.5);
    standard_->set("contentInstallDate", 1'700'000'000);
    standard_->set("bootstrappedLocale", 7);
    EXPECT_FALSE(next->bootstrappedHeroProducts());
    EXPECT_FALSE(next->bootstrappedAccessoryProducts());
    EXPECT_FALSE(next->bootstrappedLindrelApps());
    EXPECT_FALSE(next->bootstrappedStore());
    EXPECT_FALSE(next->bootstrappedVitraneBundlePosition());
    EXPECT_FALSE(next->attractLoopExpiryTimestamp());
    EXPECT_FALSE(next->contentInstallDate());
    EXPECT_FALSE(next->bootstrappedLocale());

    // A whole real counts as a stored number; nothing removes each key.
    standard_->set("bootstrappedVitraneBundlePosition", 4.0);
    EXPECT_EQ(next->bootstrappedVitraneBundlePosition(), 4);
    next->setBootstrappedHeroProducts(std::nullopt);
    next->setBootstrappedVitraneBundlePosition(std::nullopt);
    next->setContentInstallDate(std::nullopt);
    next->setBootstrappedLocale(std::nullopt);
    for (const auto* name :
        {"bootstrappedHeroProducts", "bootstrappedVitraneBundlePosition", "contentInstallDate", "bootstrappedLocale"})
        EXPECT_FALSE(standard_->objectForKey(name)) << name;
}

TEST_F(SessionTest, AStoreThatDoesNotEncodeRemovesItsTextButNamesTheGroupKeys)
{
    auto session = make();
    session->setBootstrappedStore(store("R1", "First"));
    auto broken = store("R2", "Second");
    broken.latitude = std::nan("");
    session->setBootstrappedStore(broken);
    EXPECT_FALSE(standard_->objectForKey("bootstrappedStoreObject"));
    EXPECT_EQ(group_->stringForKey("bootstrappedStoreNumberKey"), "R2");
    EXPECT_EQ(group_->stringForKey("bootstrappedStoreKey"), "Second");
}

TEST_F(SessionTest, TheStoreNumberInEffectIsTheBootstrappedStoresBeforeTheSelectedOne)
{
    auto session = make();
    EXPECT_FALSE(session->storeNumber());
    session->selectedStore = store("R456", "Basel");
    EXPECT_EQ(session->storeNumber(), "R456");
    session->setBootstrappedStore(store("R123", "Zurich"));
    EXPECT_EQ(session->storeNumber(), "R123");
}

TEST_F(SessionTest, InMemoryStateStartsEmptyWithAFreshUserSession)
{
    auto session = make();
    EXPECT_FALSE(session->qvxAuthToken.get());
    EXPECT_FALSE(session->selectedCountry.get());
    EXPECT_FALSE(session->selectedStore.get());
    EXPECT_FALSE(session->selectedProductSet.get());
    EXPECT_FALSE(session->authServiceTicket);
    EXPECT_FALSE(session->isDownloadInProgress);
    EXPECT_TRUE(session->serverContentStatusMap->map().empty());
    ASSERT_TRUE(session->userEventsSession);
    EXPECT_TRUE(foundation::UUID::fromString(session->userEventsSession->id));
    EXPECT_FALSE(session->userEventsSession->end);
    EXPECT_NE(make()->userEventsSession->id, session->userEventsSession->id);

    // The token announces its change and hands it to its publisher.
    std::vector<std::optional<std::string>> tokens;
    auto watching = session->qvxAuthToken.publisher().sink(
        [&](const std::optional<std::string>& token) { tokens.push_back(token); });
    session->qvxAuthToken = std::string("TOKEN");
    EXPECT_EQ(tokens, (std::vector<std::optional<std::string>>{std::nullopt, "TOKEN"}));
}

TEST_F(SessionTest, TheSharedSecretAndTheEncryptionKey)
{
    auto session = make();
    EXPECT_FALSE(session->deviceSharedSecretKey());
    session->setDeviceSharedSecretKey("s3cr\"et");
    EXPECT_TRUE(fs::exists(packages() / ".shared-secret.txt"));
    EXPECT_EQ(make()->deviceSharedSecretKey(), "s3cr\"et");

    EXPECT_TRUE(session->encryptionKey().isPassThrough());
    auto key = vitrane::core::EncryptionKey::make("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
    ASSERT_TRUE(key.isSuccess());
    session->setEncryptionKey(key.value());
    EXPECT_FALSE(session->encryptionKey().isPassThrough());
    EXPECT_TRUE(vitrane::core::EncryptionKey::shared().isPassThrough());
}

} // namespace session_property_tests
