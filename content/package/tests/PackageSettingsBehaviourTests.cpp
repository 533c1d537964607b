#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "content/package/tests/PackageSettingsTestSupport.h"
#include "content/support/AttachmentManager.h"
#include "platform/dispatch/DispatchTime.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "viewengine/style/StyleManager.h"
#include "testsupport/logging/LogRecorder.h"

using namespace vitrane::core;
using namespace packagesettingstests;
namespace fs = std::filesystem;

namespace {

Country behaviourCountry(std::string name, std::string code2, std::string code3)
{
    Country country;
    country.countryName = std::move(name);
    country.countryCode2L = std::move(code2);
    country.countryCode3L = std::move(code3);
    return country;
}

std::shared_ptr<CustomFontModel> fontOverride(const Country& country, std::string family)
{
    auto model = std::make_shared<CustomFontModel>();
    model->setCountry(country);
    model->setFontFamilyName(std::move(family));
    return model;
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class PackageSettingsBehaviour : public PackageSettingsTest {
protected:
    ~PackageSettingsBehaviour() override { vitrane::ui::StyleManager::reset(); }

    // The files in their order (identities ascending, as the manager keeps them).
    std::shared_ptr<AttachmentManager> attachmentsOf(const std::vector<fs::path>& files)
    {
        std::vector<Attachment> attachments;
        for (const auto& file : files) {
            auto id = foundation::UUID::fromString(
                "00000000-0000-0000-0000-00000000000" + std::to_string(attachments.size() + 1));
            attachments.push_back({*id, file.filename().string(), file});
        }
        auto manager = AttachmentManager::make();
        EXPECT_TRUE(manager->setAttachments(attachments).wait(platform::DispatchTime::inSeconds(10)));
        return manager;
    }

    testsupport::TempFolder folder_;
};

TEST_F(PackageSettingsBehaviour, EmptyNameBecomesUntitled)
{
    PackageSettings settings;
    int changes = 0;
    auto watch = settings.objectWillChange().sink([&](const auto&) { ++changes; });
    settings.setPackageName("");
    EXPECT_EQ(settings.packageName(), "Untitled Package");
    EXPECT_EQ(changes, 2);
    settings.setPackageName(" ");
    EXPECT_EQ(settings.packageName(), " ");
    settings.modifyPackageName([](std::string& name) { name.clear(); });
    EXPECT_EQ(settings.packageName(), "Untitled Package");
}

TEST_F(PackageSettingsBehaviour, CountriesGiveCodesAndPruneFontOverrides)
{
    PackageSettings settings;
    EXPECT_TRUE(settings.countryCodes().empty());
    const auto france = behaviourCountry("France", "FR", "FRA");
    auto franceModel = fontOverride(france, "Serif");
    auto germanyModel = fontOverride(behaviourCountry("Germany", "DE", "DEU"), "Mono");
    auto unassigned = std::make_shared<CustomFontModel>();
    unassigned->setFontFamilyName("Mono");
    settings.setFontOverrideModels({germanyModel, franceModel, unassigned});

    settings.setCountries({Country::unitedStates(), france});
    EXPECT_EQ(settings.countryCodes(), (std::vector<std::string>{"US", "FR"}));
    ASSERT_EQ(settings.fontOverrideModels().size(), 2u);
    EXPECT_EQ(settings.fontOverrideModels()[0], franceModel);
    EXPECT_EQ(franceModel->fontFamilyName(), "Serif");
    EXPECT_EQ(settings.fontOverrideModels()[1], unassigned);
    EXPECT_EQ(unassigned->fontFamilyName(), "System");

    settings.modifyCountries([](std::vector<Country>& countries) { countries.pop_back(); });
    EXPECT_EQ(settings.countryCodes(), std::vector<std::string>{"US"});
    EXPECT_EQ(settings.fontOverrideModels(), PackageSettings::FontOverrides{unassigned});
}

TEST_F(PackageSettingsBehaviour, ProductFamiliesOfferTheUSSubFamiliesByName)
{
    PackageSettings settings;
    settings.setProductFamilies({{"P", "Phone"}});
    EXPECT_TRUE(settings.availableSubFamiliesForProductFamilies().empty()) << "no United States list";

    referenceData_->usFamilies["Phone"] = {{"P.A", "Phone A"}, {"P.B", "Phone B"}};
    referenceData_->usFamilies["Tablet"] = {{"T.A", "Tablet A"}};
    settings.setProductFamilies({{"P", "Phone"}, {"X", "Unknown"}, {"P2", "Phone"}});
    EXPECT_EQ(settings.availableSubFamiliesForProductFamilies(),
        (std::vector<DeviceType>{{"P.A", "Phone A"}, {"P.B", "Phone B"}, {"P.A", "Phone A"}, {"P.B", "Phone B"}}));
}

TEST_F(PackageSettingsBehaviour, EveryTimerAssignmentAnnouncesReadiness)
{
    PackageSettings settings;
    const auto timers = TimerSettings::makeDefault();
    settings.setTimerSettings(timers);
    settings.setTimerSettings(timers);
    EXPECT_EQ(ready_, 2);
    EXPECT_EQ(settings.timerSettings(), timers);
}

TEST_F(PackageSettingsBehaviour, TheFirstStyleSheetAttachmentLoads)
{
    const auto good = folder_.path() / "a" / "style.css";
    const auto bad = folder_.path() / "b" / "style.css";
    writeFile(good, R"(#first { "color": "#FF0000" })");
    writeFile(bad, R"(#second { "color": )");
    PackageSettings settings;
    settings.setStylesAttachmentParsingError(foundation::AnyError(std::string("earlier")));
    settings.setAttachments(attachmentsOf({good, bad}));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !settings.stylesAttachmentParsingError(); }));
    using vitrane::ui::StyleManager;
    EXPECT_TRUE(StyleManager::style(StyleManager::Selector::id("first")));

    // Without a "style.css" the error stays as it is.
    settings.setStylesAttachmentParsingError(foundation::AnyError(std::string("earlier")));
    const auto other = folder_.path() / "c" / "notes.css";
    writeFile(other, "#x {}");
    settings.setAttachments(attachmentsOf({other}));
    testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_TRUE(settings.stylesAttachmentParsingError());
    EXPECT_EQ(settings.stylesAttachmentParsingError()->description(), "earlier");
}

TEST_F(PackageSettingsBehaviour, AStyleSheetErrorReachesTheSettingsOnTheMainQueue)
{
    testsupport::LogRecorder log;
    const auto bad = folder_.path() / "b" / "style.css";
    writeFile(bad, R"(#second { "color": )");
    PackageSettings settings;
    settings.setAttachments(attachmentsOf({bad}));
    // The background load is done once it logged its failure; until the main queue runs, the
    // settings the main thread reads are untouched.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!log.contains("Failed to parse CSS Style file with error: ") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(log.contains("CSS style file path: Attachment(id: "));
    EXPECT_FALSE(settings.stylesAttachmentParsingError());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return settings.stylesAttachmentParsingError().has_value(); }));
}

TEST_F(PackageSettingsBehaviour, StyleIdentifiersAreTheFirstWordsFromTheirHash)
{
    struct Case {
        const char* sheet;
        std::vector<std::string> identifiers;
    };
    const Case cases[] = {
        {"#title { color: red; }\n#box { margin: 0; }", {"title", "box"}},
        {"p { }#a { }", {"a"}},
        {"p { } #a { }", {}},
        {".klass { }p#a { }", {"a"}},
        {"#a{color:red}", {"a{color:red"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        const auto file = folder_.path() / "sheet.css";
        writeFile(file, c.sheet);
        EXPECT_EQ(PackageSettings::styleIdentifiers(file), c.identifiers);
    }
    EXPECT_TRUE(PackageSettings::styleIdentifiers(folder_.path() / "missing.css").empty());
}

TEST_F(PackageSettingsBehaviour, RefreshingTheProjectAssignsOnTheMainThread)
{
    PackageSettings settings;
    settings.setQuelmProject(project(5, "Old", {"A"}));
    settings.refreshQuelmProject();
    EXPECT_EQ(settings.quelmProject()->name(), "Old") << "an unknown project leaves it";

    const auto fresh = project(5, "Fresh", {"A", "B"});
    referenceData_->projects = {project(4, "Other", {}), fresh};
    // Called on the main thread itself, the assignment is made in place.
    settings.refreshQuelmProject();
    EXPECT_EQ(settings.quelmProject(), fresh);

    // Elsewhere, the caller waits until the main thread made it.
    const auto fresher = project(5, "Fresher", {});
    referenceData_->projects = {fresher};
    std::atomic<bool> returned = false;
    std::thread caller([&] {
        settings.refreshQuelmProject();
        returned = true;
    });
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return returned.load(); }));
    caller.join();
    EXPECT_EQ(settings.quelmProject(), fresher);
}

} // namespace
