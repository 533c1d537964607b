#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <map>
#include <thread>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/builder/PreviewSettingsSaving.h"
#include "content/dataservices/SystemDataService.h"
#include "content/files/JSONCoding.h"
#include "content/package/LocalPersistentPackageData.h"
#include "content/package/Package.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/package/tests/PackageTestFolder.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "testsupport/MainLoop.h"

using namespace vitrane::core;

namespace {

Store localeStore(std::string number, std::vector<std::string> locales)
{
    Store store = Store::empty();
    store.storeNumber = std::move(number);
    store.storeName = "Main";
    store.defaultLocale = locales.front();
    store.supportedLocales = std::move(locales);
    return store;
}

ContentDataDictionary localeTexts(std::vector<std::pair<std::string, std::string>> texts)
{
    ContentDataDictionary dictionary;
    dictionary.identifier = "labels";
    dictionary.entries.emplace();
    for (auto& [key, value] : texts)
        dictionary.entries->emplace_back("public.plain-text", key, key, value, "", false);
    return dictionary;
}

// The locales posted as "LocaleOverlayModel.localeChanged" while it lives.
class LocaleChanges {
public:
    LocaleChanges()
        : token_(platform::NotificationCenter::defaultCenter().observe(std::string(Package::localeChangedNotification),
            {}, std::nullopt, [this](const platform::Notification& notification) {
                const auto* locale = notification.object.get<std::string>();
                posted.push_back(locale ? *locale : "<not a text>");
            }))
    {
    }
    std::vector<std::string> posted;

private:
    platform::AnyCancellable token_;
};

class RecordingErrorHandler final : public PackageErrorHandler {
public:
    void presentError(const std::string& title, const std::string& message) override
    {
        presented.emplace_back(title, message);
    }
    std::vector<std::pair<std::string, std::string>> presented;
};

TEST(PackageLocaleSwitching, StepsThroughTheStoresLocalesAndMergesTheirStrings)
{
    const auto package = Package::make();
    package->setStore(localeStore("1", {"en_CA", "fr_CA"}));
    package->contentDataForAllLocales()["en_CA"] = std::make_shared<ContentData>();
    package->contentDataForAllLocales()["en_CA"]->loadData({localeTexts({{"title", "Title"}, {"kept", "New"}})});
    package->strings = {{"kept", "Old"}};
    package->setCurrentLocale("fr_CA");
    LocaleChanges changes;

    package->selectLocale("");
    EXPECT_EQ(package->currentLocale(), "en_CA");
    EXPECT_EQ(package->strings, (std::map<std::string, std::string>{{"kept", "Old"}, {"title", "Title"}}));
    EXPECT_EQ(changes.posted, (std::vector<std::string>{"en_CA"}));

    // The last locale wraps round to the first.
    package->selectLocale("");
    package->selectLocale("");
    EXPECT_EQ(changes.posted, (std::vector<std::string>{"en_CA", "fr_CA", "en_CA"}));

    // A current locale the store does not list: no step.
    package->setCurrentLocale("fr_FR");
    package->selectLocale("");
    EXPECT_EQ(package->currentLocale(), "fr_FR");
    EXPECT_EQ(changes.posted.size(), 3U);
}

TEST(PackageLocaleSwitching, ALocaleTheStoreLacksFailsAndChangesNothing)
{
    const auto package = Package::make();
    package->strings = {{"a", "b"}};
    ASSERT_EQ(package->store().supportedLocales, std::vector<std::string>{"en_US"});
    LocaleChanges changes;

    const auto failure = package->switchToLocale("fr_FR");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), PackageError::Kind::localeNotAvailable);
    EXPECT_EQ(failure->errorDescription(), "Locale `fr_FR` is not available for `United States` region.");
    EXPECT_EQ(package->currentLocale(), "en_US");
    EXPECT_EQ(package->strings, (std::map<std::string, std::string>{{"a", "b"}}));
    EXPECT_TRUE(changes.posted.empty());

    // Through selectLocale the failure reaches the handler, and is dropped without one.
    package->selectLocale("fr_FR");
    const auto handler = std::make_shared<RecordingErrorHandler>();
    setPackageErrorHandler(handler);
    package->selectLocale("fr_FR");
    setPackageErrorHandler(nullptr);
    ASSERT_EQ(handler->presented.size(), 1U);
    EXPECT_EQ(handler->presented.front().first, "Locale Not Available");
    EXPECT_EQ(package->currentLocale(), "en_US");
}

TEST(PackageLocalData, ComesFromTheInternalPropertiesEntry)
{
    packagetests::RecordedEvents events;
    EXPECT_FALSE(Package::localData("{}").has_value());
    EXPECT_FALSE(Package::localData("[1]").has_value());
    EXPECT_FALSE(Package::localData(R"({"com.vastel.vitrane.package.data":3})").has_value());
    EXPECT_FALSE(Package::localData(R"({"com.vastel.vitrane.package.data":"{}"})").has_value());
    EXPECT_TRUE(events.events().empty());

    LocalPersistentPackageData data;
    data.status = "IN-REVIEW";
    data.pageIdentifiers = {foundation::UUID::random()};
    boost::json::object properties;
    properties["com.vastel.vitrane.package.data"] = encodeJSON(data).value();
    const auto read = Package::localData(boost::json::serialize(properties));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->status, "IN-REVIEW");
    EXPECT_EQ(read->pageIdentifiers, data.pageIdentifiers);

    EXPECT_FALSE(Package::localData("not json").has_value());
    const auto sent = events.events();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent.front().eventType, vitrane::ui::SystemEventType::error);
    EXPECT_EQ(sent.front().message.rfind("Could not read settings from internalProperties string: ", 0), 0U);
}

// The standard defaults in a temporary folder, and an empty selections table.
class PackageLocalSettingsTest : public ::testing::Test {
protected:
    PackageLocalSettingsTest()
    {
        platform::UserDefaults::setStorageFolder(folder_.path() / "defaults");
        RuntimePreviewSettingsTable::reset();
    }
    ~PackageLocalSettingsTest() override
    {
        // Nothing left to write once the folder goes.
        platform::UserDefaults::standard()->synchronize();
        RuntimePreviewSettingsTable::reset();
    }

    packagetests::TemporaryFolder folder_;
};

TEST_F(PackageLocalSettingsTest, SelectionsWrittenByOnePackageAreReadByTheNextWithItsIdentifier)
{
    const Product hero{"Phone", "P1", "", "", ""};
    const Product case_{"Case", "C1", "", "", ""};
    const auto writer = Package::make();
    writer->setHeroProducts({hero});
    writer->setAccessories({case_});
    writer->setZmmDeviceType("kiosk");
    writer->setIsLindrel(true);
    ASSERT_FALSE(writeLocalSettings(*writer).has_value());

    const auto data = platform::UserDefaults::standard()->dataForKey("RuntimePreviewSettingsKey_V2");
    ASSERT_TRUE(data.has_value());
    const auto stored = RuntimePreviewSettingsTable::decoded(std::string(data->begin(), data->end()));
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->count(writer->identifier()), 1U);
    EXPECT_EQ(stored->at(writer->identifier()), RuntimePreviewSettings(*writer));

    // A fresh process: the table comes from the defaults.
    RuntimePreviewSettingsTable::reset();
    const auto reader = Package::make();
    reader->manifest.identifier = writer->identifier();
    reader->readLocalSettings();
    EXPECT_EQ(reader->heroProducts(), std::vector<Product>{hero});
    EXPECT_EQ(reader->accessories(), std::vector<Product>{case_});
    EXPECT_EQ(reader->zmmDeviceType(), "kiosk");
    EXPECT_EQ(reader->previewPackageID(), writer->identifier());
    // The Lindrel flag is not applied.
    EXPECT_FALSE(reader->isLindrel());

    // Another identifier applies selections built from itself.
    const auto other = Package::make();
    other->setZmmDeviceType("own");
    other->readLocalSettings();
    EXPECT_TRUE(other->heroProducts().empty());
    EXPECT_EQ(other->zmmDeviceType(), "own");
    EXPECT_EQ(other->previewPackageID(), other->identifier());
}

TEST_F(PackageLocalSettingsTest, UnreadableSavedSelectionsLeaveTheTableEmpty)
{
    const std::string text = "not json";
    platform::UserDefaults::standard()->set(
        "RuntimePreviewSettingsKey_V2", platform::DefaultsValue::Data(text.begin(), text.end()));
    const auto package = Package::make();
    package->setZmmDeviceType("own");
    package->readLocalSettings();
    EXPECT_EQ(package->zmmDeviceType(), "own");
    EXPECT_TRUE(RuntimePreviewSettingsTable::snapshot().empty());
}

// Package loads read the table on their own threads while the main thread writes it.
TEST_F(PackageLocalSettingsTest, TheTableTakesConcurrentReadsAndWrites)
{
    constexpr int threads = 4;
    constexpr int perThread = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < perThread; ++i) {
                RuntimePreviewSettings settings;
                RuntimePreviewSettingsTable::store(settings.packageID, settings);
                EXPECT_TRUE(RuntimePreviewSettingsTable::entryLoadingSaved(settings.packageID).has_value());
            }
        });
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(writeLocalSettings(*Package::make()).has_value());
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(RuntimePreviewSettingsTable::snapshot().size(), static_cast<std::size_t>(threads * perThread + 20));
}

} // namespace
