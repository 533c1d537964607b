#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "content/package/Package.h"
#include "examples/kiosk/Kiosk.h"
#include "examples/sample/ExamplePackage.h"
#include "examples/sample/PageDisplay.h"
#include "platform/gtk/WindowHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace vitrane::examples;
using platform::ui::Bitmap;
using platform::ui::Color;
using platform::ui::Size;
using testsupport::ui::sameColor;

namespace {

// A display of their own: clicks and keys must not meet other tests' windows.
class PrivateDisplay : public testing::Environment {
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
};
const auto* privateDisplay = testing::AddGlobalTestEnvironment(new PrivateDisplay);

constexpr Size windowSize{1024, 768};

KioskOptions windowed(std::optional<std::string> page = std::nullopt)
{
    KioskOptions options;
    options.package = examplePackageFolder();
    options.page = std::move(page);
    options.size = windowSize;
    return options;
}

// The window with its pictures decoded and drawn.
std::unique_ptr<platform::gtk::WindowHost> shownWindow(const KioskOptions& options, const PageDisplay& display)
{
    auto window = openKioskWindow(options, display);
    if (!window || !testsupport::gtk::presentAndWait(*window))
        return nullptr;
    if (!testsupport::ui::waitForPictures(window->viewHost()) || !testsupport::gtk::waitUntilDrawn(*window))
        return nullptr;
    return window;
}

// The places where the window's picture differs from the headless one, on a grid over the page.
std::vector<std::string> differences(const Bitmap& window, const Bitmap& headless)
{
    std::vector<std::string> found;
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 32; ++column) {
            const int x = static_cast<int>((column + 0.5) * windowSize.width / 32);
            const int y = static_cast<int>((row + 0.5) * windowSize.height / 24);
            if (!sameColor(window.pixel(x, y), headless.pixel(x, y), 0.03))
                found.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
        }
    }
    return found;
}

// How many pixels inside `area` have about this colour: glyphs of a text in its colour, say.
int pixelsLike(const Bitmap& shot, const platform::ui::Rect& area, Color colour)
{
    int count = 0;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
        for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
            count += sameColor(shot.pixel(x, y), colour, 0.05) ? 1 : 0;
    return count;
}

// The frames of the views the page names (nodes with a view id); the runtime's own ids of
// children differ between two builds of one page.
std::string frameList(const platform::ui::ViewHost& host)
{
    std::string named;
    std::istringstream lines(testsupport::ui::framesById(host));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with('"'))
            named += line + "\n";
    return named;
}

// A copy of the example package with its preview selections, for a test to spoil.
std::filesystem::path copyOfExample(const testsupport::TempFolder& folder)
{
    const auto copy = folder.path() / "Example.qvpkg";
    std::filesystem::copy(examplePackageFolder(), copy, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(runtimePreviewSettingsFile(examplePackageFolder()), folder.path() / "Example.rtps");
    return copy;
}

// The tree file of the example's About page.
std::filesystem::path aboutTree(const std::filesystem::path& package)
{
    return package / "9A8B7C6D-5E4F-4A3B-9C2D-1E0F9A8B7C60.qvpg" / "viewData.json";
}

} // namespace

// A page in the window and the same page read again and drawn without one.
struct SideBySide {
    PageDisplay shown;
    PageDisplay reference;
    std::unique_ptr<platform::gtk::WindowHost> window;
    std::unique_ptr<platform::ui::ViewHost> headless;

    explicit SideBySide(const KioskOptions& options)
        : shown(displayPackagePage(options.package, options.page, options.locale))
        , reference(displayPackagePage(options.package, options.page, options.locale))
        , window(shownWindow(options, shown))
        , headless(std::make_unique<platform::ui::ViewHost>(reference.view, windowSize))
    {
    }
    bool ready() const
    {
        return !shown.error && window && window->size() == windowSize && window->scale() == 1
            && testsupport::ui::waitForPictures(*headless);
    }
};

TEST(Kiosk, ShowsEachPageInTheWindowAsTheHeadlessHostDrawsIt)
{
    for (const char* page : {"Home", "Cards", "About"}) {
        SideBySide pair(windowed(page));
        ASSERT_TRUE(pair.ready()) << page;
        EXPECT_EQ(frameList(pair.window->viewHost()), frameList(*pair.headless)) << page;
        EXPECT_EQ(differences(pair.window->screenshot(), pair.headless->render()), std::vector<std::string>{}) << page;
    }
}

// What the views of the sample pages show in the window, beyond matching the headless host.
TEST(Kiosk, ThePagesShowTheirBackgroundsAndContainersInTheWindow)
{
    {
        SideBySide home(windowed("Home"));
        ASSERT_TRUE(home.ready());
        const Bitmap shot = home.window->screenshot();
        // The gradient runs from the top edge to the bottom edge of the window.
        EXPECT_TRUE(sameColor(shot.pixel(4, 1), Color::rgba8(0x1B, 0x2A, 0x4E), 0.03));
        EXPECT_TRUE(sameColor(shot.pixel(1019, 766), Color::rgba8(0x5A, 0x2E, 0x5C), 0.03));
        EXPECT_EQ(home.window->viewHost().frame("home"), (platform::ui::Rect{0, 0, 1024, 768}));
        // The title in white, bold and large: its glyphs cover a good part of its frame.
        const auto title = home.window->viewHost().frame("title");
        ASSERT_TRUE(title);
        EXPECT_GT(title->height(), 40);
        EXPECT_GT(pixelsLike(shot, *title, Color::white()), title->width() * title->height() / 8);
        // The hero picture at its frame: the sun sits at 70% across, 45% down.
        const auto hero = home.window->viewHost().frame("hero");
        ASSERT_TRUE(hero);
        EXPECT_EQ(hero->size, (Size{440, 248}));
        EXPECT_TRUE(sameColor(shot.pixel(static_cast<int>(hero->minX() + 0.7 * hero->width()),
                                  static_cast<int>(hero->minY() + 0.45 * hero->height())),
            Color::rgba8(255, 228, 150), 0.03));
        // The picture the package lacks shows the light placeholder, not the page behind it.
        const auto missing = home.window->viewHost().frame("missingPicture");
        ASSERT_TRUE(missing);
        const Color placeholder = shot.pixel(static_cast<int>(missing->midX()), static_cast<int>(missing->minY() + 8));
        EXPECT_GT(placeholder.r + placeholder.g + placeholder.b, 2.4) << "no placeholder";
    }
    {
        SideBySide about(windowed("About"));
        ASSERT_TRUE(about.ready());
        const Bitmap shot = about.window->screenshot();
        const auto band = about.window->viewHost().frame("band");
        const auto foot = about.window->viewHost().frame("footBand");
        ASSERT_TRUE(band && foot);
        EXPECT_TRUE(sameColor(shot.pixel(static_cast<int>(band->midX()), static_cast<int>(band->midY())),
            Color::rgba8(0xF2, 0xA6, 0x5A)));
        EXPECT_TRUE(sameColor(shot.pixel(static_cast<int>(foot->midX()), static_cast<int>(foot->midY())),
            Color::rgba8(0x1B, 0x2A, 0x4E)));
        // The conditional view chose the branch for the content's locale.
        EXPECT_TRUE(about.window->viewHost().frame("englishNote"));
        EXPECT_FALSE(about.window->viewHost().frame("otherNote"));
        // The footer band sits at the bottom of the page's padding: the spacer took the rest.
        EXPECT_EQ(foot->maxY(), 768 - 48);
    }
    {
        SideBySide cards(windowed("Cards"));
        ASSERT_TRUE(cards.ready());
        EXPECT_TRUE(sameColor(cards.window->screenshot().pixel(4, 4), Color::rgba8(0xF4, 0xF1, 0xEA)));
        // The scroll view takes the width inside the page's padding.
        const auto scroller = cards.window->viewHost().frame("cardScroller");
        ASSERT_TRUE(scroller) << frameList(cards.window->viewHost());
        EXPECT_EQ(scroller->minX(), 48);
        EXPECT_EQ(scroller->width(), 1024 - 2 * 48);
    }
}

TEST(Kiosk, ATapOnTheButtonShowsTheDetailsInTheWindowAsHeadless)
{
    SideBySide pair(windowed("Home"));
    ASSERT_TRUE(pair.ready());
    auto& window = *pair.window;
    const Bitmap before = window.screenshot();
    // A hidden node keeps no content: its text has no frame until the node shows.
    ASSERT_FALSE(window.viewHost().frame("detailsText")) << "the details show before the tap";
    const auto button = window.viewHost().frame("moreButton");
    ASSERT_TRUE(button) << frameList(window.viewHost());
    testsupport::gtk::click(window, testsupport::ui::centerOf(*button));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return window.viewHost().frame("detailsText").has_value(); }))
        << "the tap changed nothing";
    // The details fade in: compare once both have settled.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !window.viewHost().isAnimating(); }));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(window));

    auto& headless = *pair.headless;
    EXPECT_TRUE(testsupport::ui::tapAt(headless, testsupport::ui::centerOf(*headless.frame("moreButton"))));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !headless.isAnimating() && !headless.needsUpdate(); }));
    EXPECT_EQ(frameList(window.viewHost()), frameList(headless));
    const Bitmap after = window.screenshot();
    EXPECT_EQ(differences(after, headless.render()), std::vector<std::string>{});
    EXPECT_FALSE(differences(after, before).empty()) << "the window shows what it showed before the tap";
}

TEST(Kiosk, ATapOnTheLocaleButtonShowsTheFrenchTextsInTheWindowAsHeadless)
{
    SideBySide pair(windowed());
    ASSERT_TRUE(pair.ready());
    auto& window = *pair.window;
    // The landing page, with the banner the package shares between pages.
    ASSERT_TRUE(window.viewHost().frame("moreButton")) << frameList(window.viewHost());
    ASSERT_TRUE(window.viewHost().frame("bannerText")) << frameList(window.viewHost());
    const auto banner = window.viewHost().frame("storeBanner");
    ASSERT_TRUE(banner);
    // In the package's orange, behind its text.
    EXPECT_GT(pixelsLike(window.screenshot(), *banner, Color::rgba8(0xF2, 0xA6, 0x5A)),
        banner->width() * banner->height() / 6);
    const std::string english = window.viewHost().description();
    ASSERT_NE(english.find("Evening Light"), std::string::npos);

    const auto button = window.viewHost().frame("localeButton");
    ASSERT_TRUE(button) << frameList(window.viewHost());
    testsupport::gtk::click(window, testsupport::ui::centerOf(*button));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        return window.viewHost().description().find("Lumière du soir") != std::string::npos;
    })) << "the tap changed nothing";
    EXPECT_EQ(pair.shown.package->currentLocale(), "fr_CA");
    EXPECT_NE(window.viewHost().description().find("Ouvert tous les jours partout au Canada"), std::string::npos);
    EXPECT_EQ(window.viewHost().description().find("Evening Light"), std::string::npos);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !window.viewHost().isAnimating(); }));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(window));

    // The headless page of a package of its own, switched the same way, draws the same.
    auto& headless = *pair.headless;
    EXPECT_TRUE(testsupport::ui::tapAt(headless, testsupport::ui::centerOf(*headless.frame("localeButton"))));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        headless.update();
        return headless.description().find("Lumière du soir") != std::string::npos && !headless.isAnimating()
            && !headless.needsUpdate();
    }));
    ASSERT_TRUE(testsupport::ui::waitForPictures(headless));
    EXPECT_EQ(frameList(window.viewHost()), frameList(headless));
    EXPECT_EQ(differences(window.screenshot(), headless.render()), std::vector<std::string>{});
}

namespace {

// Closes every window of the process once the main loop turns.
gboolean closeAllWindows(gpointer)
{
    GListModel* windows = gtk_window_get_toplevels();
    for (guint i = g_list_model_get_n_items(windows); i > 0; --i) {
        auto* window = static_cast<GtkWindow*>(g_list_model_get_item(windows, i - 1));
        if (gtk_widget_get_mapped(GTK_WIDGET(window)))
            gtk_window_close(window);
        g_object_unref(window);
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

TEST(Kiosk, ExitsWithAFailureAfterShowingAnErrorPage)
{
    testsupport::TempFolder folder;
    const auto broken = copyOfExample(folder);
    std::filesystem::remove(broken / "strings.json");
    const guint closer = g_timeout_add(300, closeAllWindows, nullptr);
    auto options = windowed();
    EXPECT_EQ(runKiosk(options), 0);
    options.package = broken;
    EXPECT_EQ(runKiosk(options), 1);
    options.package = examplePackageFolder();
    options.page = "Nowhere";
    EXPECT_EQ(runKiosk(options), 1);
    g_source_remove(closer);
}

TEST(Kiosk, ABrokenPageShowsItsErrorInTheWindow)
{
    testsupport::TempFolder folder;
    const auto package = copyOfExample(folder);
    auto options = windowed("About");
    options.package = package;
    const auto viewData = aboutTree(package);
    std::ofstream(viewData, std::ios::trunc) << "{\"viewType\": \"vstack\",";

    const PageDisplay shown = displayPackagePage(options.package, options.page, options.locale);
    ASSERT_TRUE(shown.error);
    auto window = shownWindow(options, shown);
    ASSERT_TRUE(window);
    const auto file = window->viewHost().frame("errorFile");
    ASSERT_TRUE(file);
    EXPECT_NE(window->viewHost().description().find(viewData.string()), std::string::npos);
    // The page's own colour, beside the texts.
    EXPECT_TRUE(sameColor(window->screenshot().pixel(8, 8), Color::rgba8(0xFF, 0xF4, 0xE0)));
}

TEST(Kiosk, EscapeClosesTheWindow)
{
    const auto options = windowed();
    const PageDisplay shown = displayPackagePage(options.package, options.page, options.locale);
    auto window = shownWindow(options, shown);
    ASSERT_TRUE(window);
    testsupport::gtk::pressKey(*window, XK_Escape);
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return !window->isOpen(); }));
}

// A copy of the package whose About page is one button that opens a sheet.
struct SheetPackage {
    testsupport::TempFolder folder;
    std::filesystem::path package = copyOfExample(folder);

    SheetPackage()
    {
        const auto viewData = aboutTree(package);
        std::ofstream(viewData, std::ios::trunc) << R"({
  "identifier": "0C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D5E", "name": "About", "viewType": "vstack",
  "views": [{
    "identifier": "1C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D5E", "name": "Open", "viewId": "openSheet",
    "viewType": "button", "showModal": true, "modalPresentationStyle": "pageSheet",
    "buttonViews": [{"identifier": "2C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D5E", "name": "Face",
      "viewType": "vstack", "width": 200, "height": 60,
      "color": {"colorSelection": "Hexadecimal", "hexValue": "F2A65A"}}],
    "sheetviews": [{"identifier": "3C1D2E3F-4A5B-4C6D-8E7F-901A2B3C4D5E", "name": "Sheet",
      "viewId": "sheetContent", "viewType": "vstack", "width": 300, "height": 200,
      "color": {"colorSelection": "Hexadecimal", "hexValue": "1B2A4E"}}]
  }]
})";
    }
};

TEST(Kiosk, EscapeClosesTheSheetOnTopAndQuitsOnlyWhenNothingIsShownOutsideKioskMode)
{
    const SheetPackage sheetPackage;
    for (const bool kiosk : {false, true}) {
        auto options = windowed("About");
        options.package = sheetPackage.package;
        options.kiosk = kiosk;
        const PageDisplay shown = displayPackagePage(options.package, options.page, options.locale);
        ASSERT_FALSE(shown.error) << *shown.error;
        auto window = shownWindow(options, shown);
        ASSERT_TRUE(window);
        auto& host = window->viewHost();
        const auto button = host.frame("openSheet");
        ASSERT_TRUE(button) << frameList(host);
        testsupport::gtk::click(*window, testsupport::ui::centerOf(*button));
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return host.frame("sheetContent").has_value(); }))
            << "kiosk " << kiosk;
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !host.isAnimating(); }));

        testsupport::gtk::pressKey(*window, XK_Escape);
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return !host.frame("sheetContent"); })) << "kiosk " << kiosk;
        EXPECT_TRUE(window->isOpen()) << "kiosk " << kiosk;

        // Nothing left to close: the runner quits, but a kiosk stays.
        testsupport::gtk::pressKey(*window, XK_Escape);
        if (!kiosk) {
            EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return !window->isOpen(); }));
        } else {
            EXPECT_FALSE(testsupport::runMainLoopUntil([&] { return !window->isOpen(); }, std::chrono::seconds(1)));
        }
    }
}

TEST(Kiosk, ReadsItsCommandLine)
{
    const struct {
        std::vector<std::string_view> arguments;
        const char* problem; // null: accepted
    } cases[] = {
        {{}, nullptr},
        {{"--page", "Cards", "--size", "1280x800", "--kiosk"}, nullptr},
        {{"--package", "/srv/p.qvpkg", "--locale", "fr_FR"}, nullptr},
        {{"--page"}, "--page needs a value."},
        {{"--size", "1280"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "0x800"}, "--size takes WIDTHxHEIGHT"},
        {{"--size", "nanxinf"}, "--size takes WIDTHxHEIGHT"},
        {{"--fullscreen"}, "Unknown option \"--fullscreen\"."},
    };
    for (const auto& c : cases) {
        const auto parsed = parseKioskArguments(c.arguments);
        if (c.problem) {
            ASSERT_TRUE(parsed.isFailure()) << c.problem;
            EXPECT_EQ(parsed.error().find(c.problem), 0u) << parsed.error();
        } else {
            EXPECT_TRUE(parsed.isSuccess()) << parsed.error();
        }
    }
    const auto all = parseKioskArguments({"--page", "Cards", "--size", "1280x800", "--kiosk"}).value();
    EXPECT_EQ(all.page, "Cards");
    EXPECT_EQ(all.size, (Size{1280, 800}));
    EXPECT_TRUE(all.kiosk);
    const auto defaults = parseKioskArguments({}).value();
    EXPECT_EQ(defaults.package, examplePackageFolder());
    EXPECT_FALSE(defaults.locale);
    EXPECT_FALSE(defaults.size);
    EXPECT_FALSE(defaults.page);
    EXPECT_EQ(parseKioskArguments({"--package", "/srv/p.qvpkg", "--locale", "fr_FR"}).value().locale, "fr_FR");
}
