#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/complex/LocaleOverlay.h"
#include "content/complex/LocaleOverlayData.h"
#include "content/complex/LocaleOverlayModel.h"
#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/time/Clock.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/NodeJson.h"
#include "viewengine/actions/Action.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace std::chrono_literals;
using namespace vitrane::core;
namespace pui = platform::ui;
using testsupport::ui::sameColor;

namespace {

constexpr pui::Color pageRed{1, 0, 0, 1};

const std::vector<std::pair<std::string, std::string>> languageNames{
    {"en_US", "English"}, {"fr_FR", "Français"}, {"de_DE", "Deutsch"}};

// A package read back from a folder whose three locales each name their language.
std::shared_ptr<Package> threeLocalePackage(const std::filesystem::path& folder)
{
    auto writer = Package::make();
    for (const auto& [locale, name] : languageNames) {
        ContentDataDictionary root;
        root.identifier = "root";
        root.entries.emplace();
        root.entries->emplace_back("public.plain-text", "language.name", "language.name", name, "", false);
        auto content = std::make_shared<ContentData>();
        content->loadData({root});
        writer->contentDataForAllLocales()[locale] = content;
    }
    EXPECT_FALSE(writer->writeContentData(folder, false));
    auto package = Package::make();
    package->url = folder;
    Store store = Store::defaultStore();
    store.supportedLocales = {"en_US", "fr_FR", "de_DE"};
    store.defaultLocale = "en_US";
    package->setStore(store);
    package->setCurrentLocale("en_US");
    return package;
}

struct ToggleTracker final : vitrane::ui::EventTracker {
    void track(const vitrane::ui::Event& event) override
    {
        std::string language;
        for (const auto& value : event.eventValues()) {
            if (value.name == "newLanguage")
                language = value.value;
        }
        events.emplace_back(event.eventName(), language);
    }
    std::vector<std::pair<std::string, std::string>> events;
};

const std::string toggleEvents = R"("userEvents": [{"eventTrigger": "languageToggled", "eventName": "first"},
    {"eventTrigger": "languageToggled", "eventName": "second"}])";

class LocaleViews : public ::testing::Test {
protected:
    void SetUp() override { vitrane::ui::AnalyticsStub::shared().setTracker(tracker); }
    void TearDown() override
    {
        vitrane::ui::AnalyticsStub::shared().setTracker(nullptr);
        host.reset();
        testsupport::drainMainLoop();
    }

    std::shared_ptr<vitrane::ui::ViewData> toggleNode(const std::string& children = {})
    {
        return testsupport::decodedNode(R"({"viewType": "custom", "content": "localeToggle", "viewId": "toggle", )"
            + toggleEvents + R"(, "views": [)" + children + "]}");
    }
    std::shared_ptr<vitrane::ui::ViewData> overlayNode(const std::string& settings = "{}")
    {
        auto node = testsupport::decodedNode(
            R"({"viewType": "custom", "content": "localeOverlay", "viewId": "overlay", "width": 200, "height": 100,
            "dynamicTextKey": "language.name"})");
        node->setGeneralData({settings.begin(), settings.end()});
        return node;
    }
    void show(std::vector<std::shared_ptr<vitrane::ui::ViewData>> nodes)
    {
        auto page = std::make_shared<vitrane::ui::ViewData>();
        page->setViewType(vitrane::ui::ViewType::vstack);
        page->setViews(std::move(nodes));
        host = std::make_unique<pui::ViewHost>(vitrane::ui::compositeView(page, provider->contentProvider()),
            pui::Size{300, 300}, pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(settings));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host));
    }
    void tap(const char* id)
    {
        const auto frame = host->frame(pui::ViewId(id));
        ASSERT_TRUE(frame) << id;
        EXPECT_TRUE(testsupport::ui::tapAt(*host, testsupport::ui::centerOf(*frame)));
        testsupport::drainMainLoop();
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host));
    }
    pui::Color pixelAt(pui::Point point) const
    {
        return host->render(1, pageRed).pixel(static_cast<int>(point.x), static_cast<int>(point.y));
    }
    // Pixels of the overlay's area that are neither the layer's colour nor the red page.
    int namePixels(const pui::Color& layer) const
    {
        const auto frame = *host->frame(pui::ViewId("overlay"));
        const auto bitmap = host->render(1, pageRed);
        int count = 0;
        for (int y = static_cast<int>(frame.minY()) + 5; y < static_cast<int>(frame.maxY()) - 5; ++y) {
            for (int x = static_cast<int>(frame.minX()) + 5; x < static_cast<int>(frame.maxX()) - 5; ++x) {
                const auto c = bitmap.pixel(x, y);
                if (!sameColor(c, layer, 0.2) && !sameColor(c, pageRed, 0.2))
                    ++count;
            }
        }
        return count;
    }

    platform::ManualClock& clock = testsupport::ui::manualClock();
    platform::ScopedClock scopedClock{clock};
    testsupport::TempFolder folder{"locale-views"};
    std::shared_ptr<Package> package = threeLocalePackage(folder.path());
    std::shared_ptr<PackageContentProvider> provider = PackageContentProvider::make(package);
    std::shared_ptr<vitrane::ui::CompositeSettings> settings = vitrane::ui::CompositeSettings::make();
    std::shared_ptr<ToggleTracker> tracker = std::make_shared<ToggleTracker>();
    std::unique_ptr<pui::ViewHost> host;
};

} // namespace

TEST_F(LocaleViews, ToggleStepsToTheNextLocaleAndReportsTheFirstEventOnly)
{
    struct Case {
        const char* current;
        const char* expected;
    };
    const auto node = toggleNode();
    const LocaleToggle toggle(node, std::make_shared<vitrane::ui::ViewData>(), provider);
    for (const auto& c : std::vector<Case>{{"de_DE", "en_US"}, {"en_US", "fr_FR"}, {"it_IT", "it_IT"}}) {
        package->setCurrentLocale(c.current);
        tracker->events.clear();
        toggle.toggleLocale();
        EXPECT_EQ(package->currentLocale(), c.expected) << c.current;
        EXPECT_EQ(tracker->events, (std::vector<std::pair<std::string, std::string>>{{"first", c.expected}}))
            << c.current;
    }
}

TEST_F(LocaleViews, AToggleTapShowsTheNewLanguageOverTheLayerForATime)
{
    show({toggleNode(), overlayNode()});
    const auto frame = *host->frame(pui::ViewId("overlay"));
    const pui::Point middle{frame.midX(), frame.minY() + 10};
    EXPECT_TRUE(sameColor(pixelAt(middle), pageRed));
    EXPECT_EQ(namePixels(pui::Color::white()), 0);

    tap("toggle");
    EXPECT_EQ(package->currentLocale(), "fr_FR");
    EXPECT_EQ(tracker->events, (std::vector<std::pair<std::string, std::string>>{{"first", "fr_FR"}}));
    testsupport::ui::advanceClock(*host, 600ms);
    EXPECT_TRUE(sameColor(pixelAt(middle), pui::Color::white(), 0.05));
    EXPECT_GT(namePixels(pui::Color::white()), 20);
    EXPECT_NE(host->description().find("Français"), std::string::npos);

    testsupport::ui::advanceClock(*host, 900ms);
    testsupport::ui::advanceClock(*host, 1000ms);
    EXPECT_TRUE(sameColor(pixelAt(middle), pageRed));
    EXPECT_EQ(namePixels(pui::Color::white()), 0);
}

TEST_F(LocaleViews, AFaceButtonRunsItsOwnActionAndTheSameTapSwitches)
{
    auto face = std::make_shared<vitrane::ui::ViewData>(vitrane::ui::ViewType::button);
    face->setViewId("face");
    face->setButtonViews({testsupport::decodedNode(R"({"viewType": "vstack", "width": 100, "height": 40,
        "color": {"colorSelection": "Hexadecimal", "hexValue": "00FF00"}})")});
    vitrane::ui::Action own;
    own.action = vitrane::ui::Action::ActionType::changeState;
    own.key = "face.tapped";
    face->setActions({own});
    auto toggle = toggleNode();
    toggle->setViews({face});
    std::vector<std::string> heard;
    auto listening = settings->changeStatePublisher.sink(
        [&heard](
            const vitrane::ui::CompositeSettings::ChangeStateMessage& message) { heard.push_back(message.viewKey); });
    show({toggle});
    tap("face");
    EXPECT_EQ(heard, std::vector<std::string>{"face.tapped"});
    EXPECT_EQ(package->currentLocale(), "fr_FR");
    EXPECT_EQ(tracker->events, (std::vector<std::pair<std::string, std::string>>{{"first", "fr_FR"}}));
}

TEST_F(LocaleViews, OverlayFontAndColourFollowTheSettings)
{
    using pui::Font;
    using pui::FontWeight;
    using pui::TextStyle;
    struct Case {
        const char* settings;
        Font font;
        pui::Color color;
    };
    const std::vector<Case> cases{
        {"{}", Font::system(17, FontWeight::regular), pui::Color::white()},
        {R"({"font": {"fontName": "headline", "fontWeight": "bold"}})", Font::system(TextStyle::headline).bold(),
            pui::Color::white()},
        {R"({"font": {"fontDescriptorName": "DejaVu Serif", "fontSize": -1}})", Font::custom("DejaVu Serif", 17),
            pui::Color::white()},
        {R"({"backgroundColor": {"red": 0, "green": 0, "blue": 1, "alpha": 1, "colorSelection": "RGB"}})",
            Font::system(17), pui::Color{0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const auto node = overlayNode(c.settings);
        const auto data = vitrane::ui::decodedGeneralData<LocaleOverlayData>(*node);
        ASSERT_TRUE(data) << c.settings;
        const LocaleOverlay overlay(node, LocaleOverlayModel::make(package, "language.name"), *data, provider);
        EXPECT_EQ(overlay.resolvedFont(), c.font) << c.settings;
        EXPECT_TRUE(sameColor(overlay.resolvedBackgroundColor(), c.color)) << c.settings;
    }
}

TEST_F(LocaleViews, AHoldingVariationColoursTheLayer)
{
    const std::string green = R"({"backgroundColor": {"red": 0, "green": 1, "blue": 0, "alpha": 1,
        "colorSelection": "RGB"}})";
    auto node = testsupport::decodedNode(R"({"viewType": "custom", "content": "localeOverlay",
        "variations": [)"
        + testsupport::variationJson(true, R"({"viewType": "custom", "content": "localeOverlay"})") + "]}");
    ASSERT_EQ(node->variations().size(), 1u);
    node->variations().front().data->setGeneralData({green.begin(), green.end()});
    const std::string none = "{}";
    node->setGeneralData({none.begin(), none.end()});
    const auto data = vitrane::ui::decodedGeneralData<LocaleOverlayData>(*node);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->variations.size(), 1u);
    const LocaleOverlay overlay(node, LocaleOverlayModel::make(package, "language.name"), *data, provider);
    EXPECT_TRUE(sameColor(overlay.resolvedBackgroundColor(), pui::Color{0, 1, 0, 1}));
}

TEST_F(LocaleViews, AHeldVariationsColourShowsUnderTheName)
{
    const std::string green = R"({"backgroundColor": {"red": 0, "green": 1, "blue": 0, "alpha": 1,
        "colorSelection": "RGB"}})";
    const std::string shape = R"({"viewType": "custom", "content": "localeOverlay", "viewId": "overlay",
        "width": 200, "height": 100, "dynamicTextKey": "language.name")";
    auto node = testsupport::decodedNode(
        shape + R"(, "variations": [)" + testsupport::variationJson(true, shape + "}") + "]}");
    ASSERT_EQ(node->variations().size(), 1u);
    node->variations().front().data->setGeneralData({green.begin(), green.end()});
    const std::string none = "{}";
    node->setGeneralData({none.begin(), none.end()});

    show({toggleNode(), node});
    const auto frame = *host->frame(pui::ViewId("overlay"));
    const pui::Point middle{frame.midX(), frame.minY() + 10};
    tap("toggle");
    testsupport::ui::advanceClock(*host, 600ms);
    EXPECT_TRUE(sameColor(pixelAt(middle), pui::Color{0, 1, 0, 1}, 0.05));
    EXPECT_GT(namePixels(pui::Color{0, 1, 0, 1}), 20);
}

TEST_F(LocaleViews, AToggleWithoutChildrenDrawsAGlobeInItsColour)
{
    auto toggle = testsupport::decodedNode(R"({"viewType": "custom", "content": "localeToggle", "viewId": "toggle",
        "width": 60, "height": 60, "color": {"colorSelection": "Hexadecimal", "hexValue": "0000FF"}})");
    show({toggle});
    const auto frame = *host->frame(pui::ViewId("toggle"));
    const auto bitmap = host->render(1, pageRed);
    int blue = 0;
    for (int y = static_cast<int>(frame.minY()); y < static_cast<int>(frame.maxY()); ++y) {
        for (int x = static_cast<int>(frame.minX()); x < static_cast<int>(frame.maxX()); ++x)
            blue += sameColor(bitmap.pixel(x, y), pui::Color{0, 0, 1, 1}, 0.2) ? 1 : 0;
    }
    EXPECT_GT(blue, 20);
    tap("toggle");
    EXPECT_EQ(package->currentLocale(), "fr_FR");
}
