#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "app/errors/QVAError.h"
#include "app/folders/tests/TestRecorders.h"
#include "app/localization/LocalizationManager.h"
#include "app/support/AppResources.h"
#include "testsupport/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using appfolderstests::EventRecorder;
using appfolderstests::LogRecorder;
using vitrane::app::LocalizationManager;
using vitrane::ui::SystemEventType;

class LocalizationManagerTest : public ::testing::Test {
protected:
    fs::path container() const { return folder_.path() / "group"; }
    fs::path translations() const { return container() / std::string(LocalizationManager::localePath); }

    void writeTable(const std::string& name, const std::string& text) const
    {
        fs::create_directories(translations());
        std::ofstream(translations() / name) << text;
    }

    std::size_t faults() const
    {
        std::size_t count = 0;
        for (const auto& event : events_->events())
            count += event.eventType == SystemEventType::error && event.message.starts_with("Localization fault") ? 1 : 0;
        return count;
    }

    testsupport::TempFolder folder_{"localization"};
    std::shared_ptr<EventRecorder> events_ = EventRecorder::install();
};

TEST_F(LocalizationManagerTest, TranslatesFromTheLocalesTableAndLogsEachMissingDefaultOnce)
{
    writeTable("en_US.json", R"({"QVA.OK.Title": "OK", "QVA.Only.English": "Only English"})");
    writeTable("fr_FR.json", R"({"QVA.OK.Title": "D'accord", "QVA.Cancel.Title": "Annuler"})");
    writeTable("notes.txt", R"({"QVA.OK.Title": "ignored"})");
    LogRecorder log;
    const LocalizationManager manager(container(), std::nullopt);
    EXPECT_EQ(manager.localizations().size(), 2u);

    const std::optional<std::string> french = "fr_FR";
    EXPECT_EQ(manager.localizedString("QVA.OK.Title", "OK", french), "D'accord");
    EXPECT_EQ(manager.localizedString("QVA.Only.English", "Only English default", french), "Only English default");
    EXPECT_EQ(manager.localizedString("QVA.Only.English", "Only English default", french), "Only English default");
    // Another key with the same default text is not logged again: the record is by default text.
    EXPECT_EQ(manager.localizedString("QVA.Other.Key", "Only English default", french), "Only English default");
    EXPECT_EQ(log.messages(),
        std::vector<std::string>{R"(LocalizationManager missing key: "QVA.Only.English": "Only English default",)"});
    EXPECT_EQ(log.entries().front().first, foundation::logging::Level::debug);
    EXPECT_EQ(LocalizationManager::reportedMissingDefaults().count("Only English default"), 1u);
    EXPECT_EQ(faults(), 0u);

    const auto events = events_->events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().eventType, SystemEventType::info);
    EXPECT_TRUE(events.front().message.starts_with("Existing localizations from sharedGroupFolder: [file://"))
        << events.front().message;
}

TEST_F(LocalizationManagerTest, ALocaleWithoutATableFaultsOnEveryLookup)
{
    writeTable("en_US.json", R"({"QVA.OK.Title": "OK"})");
    const LocalizationManager manager(container(), std::nullopt);
    const std::optional<std::string> swiss = "de_CH";
    EXPECT_EQ(manager.localizedString("QVA.OK.Title", "Okay", swiss), "Okay");
    EXPECT_EQ(manager.localizedString("QVA.OK.Title", "Okay", swiss), "Okay");
    EXPECT_EQ(faults(), 2u);
    EXPECT_EQ(events_->events().back().message, "Localization fault in locale de_CH for key QVA.OK.Title");
    // No table for a locale that differs only in case.
    EXPECT_EQ(manager.localizedString("QVA.OK.Title", "Okay", std::string("en_us")), "Okay");
    EXPECT_EQ(faults(), 3u);
}

TEST_F(LocalizationManagerTest, AFileWithAnythingButTextsIsIgnoredWhole)
{
    writeTable("en_US.json", R"({"QVA.OK.Title": "OK", "QVA.Count": 3})");
    writeTable("fr_FR.json", R"(["QVA.OK.Title"])");
    writeTable("de_DE.json", R"({"QVA.OK.Title": "OK", "nested": {"a": "b"}})");
    writeTable("it_IT.json", R"({"QVA.OK.Title": "Va bene")");
    writeTable("es_ES.json", R"({"QVA.OK.Title": "Vale"})");
    const LocalizationManager manager(container(), std::nullopt);
    ASSERT_EQ(manager.localizations().size(), 1u);
    EXPECT_EQ(manager.localizations().begin()->first, "es_ES");
}

TEST_F(LocalizationManagerTest, AnEmptySharedFolderGivesNoTablesAndTheResourceTableIsNotRead)
{
    ASSERT_TRUE(vitrane::app::appResourcesFolder().has_value());
    fs::create_directories(translations());
    const LocalizationManager manager(container(), vitrane::app::appResourcesFolder());
    EXPECT_TRUE(manager.localizations().empty());
    EXPECT_EQ(manager.localizedString("QVA.OK.Title", "OK", std::string("en_US")), "OK");
    EXPECT_EQ(faults(), 1u);
    EXPECT_EQ(events_->events().front().message, "Existing localizations from sharedGroupFolder: []");
}

TEST_F(LocalizationManagerTest, WithoutAContainerOrItsFolderTheShippedTableIsUsed)
{
    const auto resources = vitrane::app::appResourcesFolder();
    ASSERT_TRUE(resources.has_value());
    for (const auto& groupContainer : {std::optional<fs::path>(), std::optional<fs::path>(container())}) {
        const LocalizationManager manager(groupContainer, resources);
        ASSERT_EQ(manager.localizations().size(), 1u);
        ASSERT_TRUE(manager.localizations().contains("en_US"));
        EXPECT_EQ(manager.localizedString("QVA.Error.Description.Unknown", "x", std::string("en_US")),
            "An unknown error has occurred.");
    }
    // The container without its folder says why.
    const auto events = events_->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().eventType, SystemEventType::error);
    EXPECT_TRUE(events.front().message.starts_with("Localizations not found: ")) << events.front().message;

    const LocalizationManager nothing(std::nullopt, folder_.path());
    EXPECT_TRUE(nothing.localizations().empty());
}

TEST_F(LocalizationManagerTest, ShippedTableCoversTheErrorTexts)
{
    const LocalizationManager manager(std::nullopt, vitrane::app::appResourcesFolder());
    const auto& english = manager.localizations().at("en_US");
    using Kind = vitrane::app::QVAError::Kind;
    for (auto kind : {Kind::unknown, Kind::storeNotSelected, Kind::productSetNotSelected, Kind::serialNumberMissing,
             Kind::productModelIdentifierMissing, Kind::deviceNotDocked, Kind::deviceNotPowered, Kind::fileHashMismatch,
             Kind::noMatchingPublishedVideos, Kind::videoSurrogateDeviceTypeNotFound}) {
        const auto key = std::string(vitrane::app::QVAError::localizationKey(kind));
        ASSERT_TRUE(english.contains(key)) << key;
        EXPECT_EQ(english.at(key), vitrane::app::QVAError::defaultDescription(kind)) << key;
    }
}

class CurrentLocaleTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous_, status);
    }
    icu::Locale previous_ = icu::Locale::getDefault();
};

TEST_F(CurrentLocaleTest, IsLanguageAndRegionWithQuestionMarksForWhatIsMissing)
{
    struct Case {
        const char* locale;
        const char* identifier;
    };
    for (const auto& [locale, identifier] : {Case{"fr_FR", "fr_FR"}, Case{"en", "en_??"},
             Case{"de_CH@currency=EUR", "de_CH"}, Case{"zh_Hant_TW", "zh_TW"}, Case{"", "??_??"}}) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale::createFromName(locale), status);
        ASSERT_TRUE(U_SUCCESS(status));
        EXPECT_EQ(LocalizationManager::currentLocaleIdentifier(), identifier) << locale;
    }
}

TEST_F(CurrentLocaleTest, LookupsWithoutALocaleUseTheCurrentOne)
{
    testsupport::TempFolder folder{"localization-current"};
    fs::create_directories(folder.path() / "supportedLocalesTranslation");
    std::ofstream(folder.path() / "supportedLocalesTranslation" / "fr_FR.json") << R"({"QVA.OK.Title": "D'accord"})";
    auto manager = std::make_shared<const LocalizationManager>(folder.path(), std::nullopt);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("fr", "FR"), status);
    EXPECT_EQ(manager->localizedString("QVA.OK.Title", "OK"), "D'accord");

    LocalizationManager::installLookup(manager);
    EXPECT_EQ(vitrane::app::localizedString("QVA.OK.Title", "OK"), "D'accord");
    vitrane::app::setLocalizedStringLookup(nullptr);
}

} // namespace
