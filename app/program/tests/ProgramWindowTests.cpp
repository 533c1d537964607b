// The built program's window, started as the run command starts it (builder preview of the example
// package, no content server) on the private display: what the X server shows of the landing page
// against the headless rendering of the same page at the window's size, a tap on the page's locale
// button through the X server, and the end on SIGTERM.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program/tests/HeadlessPage.h"
#include "app/program/tests/PageCapture.h"
#include "app/program/tests/ProgramTestSupport.h"
#include "app/program/tests/RoadSupport.h"
#include "app/server/AuthTokenSettings.h"
#include "content/archive/ZipExtraction.h"
#include "foundation/extensions/Base64.h"
#include "platform/secrets/SecretStore.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/TextLayout.h"
#include "testsupport/BlueZStandIn.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/AtspiReader.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"

// Last: the X11 macros (None, Status, Bool) would reach the headers after it.
#include "app/program/tests/XConnection.h"

using namespace programtests;
namespace fs = std::filesystem;
using platform::ui::Color;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// The landing page's window as the page describes it.
const std::string landingWindowTitle = "Window";

// The example package copied as a builder leaves it, with the named page as its landing page
// (the Home page's identifier replaced in the package settings).
fs::path copyExampleLandingOn(const fs::path& home, const std::string& pageIdentifier)
{
    const auto package = copyExampleAsBuilderPreview(home);
    const auto settingsFile = package / "settings.json";
    std::string text = fileText(settingsFile);
    const std::string homePage = "F3B1C2D4-5E6F-4A7B-8C9D-0E1F2A3B4C50";
    const auto at = text.find("\"landingPage\"");
    if (at != std::string::npos)
        if (const auto page = text.find(homePage, at); page != std::string::npos)
            text.replace(page, homePage.size(), pageIdentifier);
    std::ofstream(settingsFile, std::ios::binary | std::ios::trunc) << text;
    return package;
}

// Captures the part of the window until `check` holds for one; empty when none did before the
// deadline.
Capture captureUntil(const XConnection& x, Window window, const Rect& area,
    const std::function<bool(const Capture&)>& check, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    do {
        Capture shot = x.capture(window, area);
        if (!shot.empty() && check(shot))
            return shot;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return {};
}

} // namespace

TEST(ProgramWindow, TheKindsPageShowsItsSlidesTheRevealedTextAndTheLocaleOverlay)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    testsupport::TempFolder home("vitrane-window");
    const auto package = copyExampleLandingOn(home.path(), "7D6E5F4A-3B2C-4D1E-9F8A-7B6C5D4E3F20");
    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output, builderPreviewArguments(package));
    ASSERT_GT(program, 0);
    const StopAtEnd ending{program};
    ASSERT_TRUE(waitForOutput(output, "First frame of page Kinds at ", std::chrono::seconds(120)))
        << programOutput(output);
    XConnection x;
    ASSERT_TRUE(x.display());
    const auto window = x.windowOf(program, landingWindowTitle);
    ASSERT_TRUE(window) << "no window \"" << landingWindowTitle << "\" of the program";
    const Capture shown = settledCapture(x, *window, std::chrono::seconds(60));
    ASSERT_FALSE(shown.empty()) << "the window did not settle";

    // Where the page's views lie at the window's size.
    HeadlessPage page(package, {static_cast<double>(shown.width), static_cast<double>(shown.height)});
    ASSERT_TRUE(page.ready());
    const auto carousel = page.host->frame("kindsCarousel");
    const auto title = page.host->frame("kindsRevealerTitle");
    ASSERT_TRUE(carousel && title) << testsupport::ui::framesById(*page.host);

    // The carousel's slides: the page asks for slides in #F2A65A, 70 points tall and as wide as an
    // item, one per bound item; the first fills the carousel's width but its peeks.
    const Color slide = Color::rgba8(0xF2, 0xA6, 0x5A);
    EXPECT_GT(pixelsLike(shown, *carousel, slide), 150 * 40) << keepPicture(shown, "KindsPage");

    // The text collection over "kinds.notes": the page's template, repeated for each of the entry's
    // three notes, is a 240 x 12 mark in #5B8C5A over a text bound to the first note's text, which
    // each item reads of its own note. Each item is drawn where the page lays it out, with its own
    // note in ink (the content's English values) and nothing else: the items' titles are not drawn.
    const auto collection = page.host->frame("kindsTextCollection");
    ASSERT_TRUE(collection) << testsupport::ui::framesById(*page.host);
    const int marks = pixelsLike(shown, *collection, Color::rgba8(0x5B, 0x8C, 0x5A));
    EXPECT_GT(marks, 2 * 240 * 12);
    EXPECT_LE(marks, 3 * 240 * 12);
    const std::pair<const char*, const char*> notes[] = {{"kinds.notes.collectionItem1", "Open from nine to nine."},
        {"kinds.notes.collectionItem2", "Free parking behind the store."},
        {"kinds.notes.collectionItem3", "Ask us about repairs."}};
    const auto described = page.host->description();
    for (const auto& [note, value] : notes) {
        const auto item = page.host->frame(std::string("5D96B7EB-9DF4-5EDA-B026-98B3351AEF57/") + note);
        ASSERT_TRUE(item) << note << "\n" << testsupport::ui::framesById(*page.host);
        EXPECT_TRUE(collection->contains(testsupport::ui::centerOf(*item))) << note;
        EXPECT_NE(described.find(std::string("\"") + value + "\""), std::string::npos) << value;
        // The note's line below the mark.
        const Rect text{item->minX(), item->minY() + 16, item->width(), item->height() - 16};
        ASSERT_GT(text.height(), 8) << note;
        EXPECT_GT(pixelsLike(shown, text, Color::rgba8(0x33, 0x33, 0x33), 0.3),
            static_cast<int>(text.width() * text.height() / 60))
            << note << " " << keepPicture(shown, "KindsPage");
    }
    for (const char* title : {"\"Hours\"", "\"Parking\"", "\"Repairs\""})
        EXPECT_EQ(described.find(title), std::string::npos) << title;

    // A tap on the revealer's title shows its content: the text "kinds.revealed" in #1B2A4E below
    // the title, where nothing of that colour was before.
    const Color ink = Color::rgba8(0x1B, 0x2A, 0x4E);
    const Rect below{title->minX(), title->maxY(), std::max(title->width(), 300.0), 60};
    const int inkBefore = pixelsLike(shown, below, ink, 0.1);
    x.click(*window, testsupport::ui::centerOf(*title));
    const Capture revealed = captureUntil(
        x, *window, below, [&](const Capture& shot) { return pixelsLike(shot, below, ink, 0.1) > inkBefore + 40; },
        std::chrono::seconds(30));
    ASSERT_FALSE(revealed.empty()) << "no revealed text in the window " << keepPicture(x.capture(*window), "KindsPage");
    const Capture afterReveal = settledCapture(x, *window, std::chrono::seconds(30));
    ASSERT_FALSE(afterReveal.empty());
    // The headless page after the same tap names the revealed text's frame: it is drawn there.
    EXPECT_TRUE(page.host->tap(testsupport::ui::centerOf(*title)));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        page.host->update();
        return page.host->frame("kindsRevealed").has_value() && !page.host->isAnimating() && !page.host->needsUpdate();
    })) << testsupport::ui::framesById(*page.host);
    const auto text = *page.host->frame("kindsRevealed");
    EXPECT_GT(pixelsLike(afterReveal, text, ink, 0.1), static_cast<int>(text.width() * text.height() / 30))
        << keepPicture(afterReveal, "KindsPage");
    keepPicture(afterReveal, "KindsPage");

    // A tap on the locale toggle switches the content's language, and for a moment the locale
    // overlay covers its frame in the colour its settings ask for, #1B2A4E. (The revealed text
    // moved them down.)
    const auto toggle = page.host->frame("kindsLocaleToggle");
    const auto overlay = page.host->frame("kindsLocaleOverlay");
    ASSERT_TRUE(toggle && overlay) << testsupport::ui::framesById(*page.host);
    // The page puts the overlay beside the toggle's "Français", in its row.
    EXPECT_GE(overlay->minX(), toggle->maxX());
    EXPECT_LT(overlay->minY(), toggle->maxY());
    EXPECT_GT(overlay->maxY(), toggle->minY());
    EXPECT_LT(pixelsLike(afterReveal, *overlay, ink), overlay->width() * overlay->height() / 10);
    x.click(*window, testsupport::ui::centerOf(*toggle));
    const Capture covered = captureUntil(
        x, *window, *overlay,
        [&](const Capture& shot) {
            return pixelsLike(shot, *overlay, ink, 0.06) > static_cast<int>(overlay->width() * overlay->height() * 0.8);
        },
        std::chrono::seconds(30));
    EXPECT_FALSE(covered.empty()) << "the locale overlay did not show";
    // The overlay's part of the window as it showed (the rest black).
    if (!covered.empty())
        keepPicture(covered, "KindsPageLocaleOverlay");
    // Then it goes again.
    EXPECT_FALSE(captureUntil(
        x, *window, *overlay,
        [&](const Capture& shot) {
            return pixelsLike(shot, *overlay, ink, 0.06) < static_cast<int>(overlay->width() * overlay->height() / 10);
        },
        std::chrono::seconds(30))
                     .empty());
}

TEST(ProgramWindow, ShowsTheLandingPageAsTheHeadlessRenderingAndATapOnTheLocaleButtonChangesIt)
{
    // A display of the test's own: its click must reach the program's window alone.
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    testsupport::TempFolder home("vitrane-window");
    const auto package = copyExampleAsBuilderPreview(home.path());
    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output, builderPreviewArguments(package));
    ASSERT_GT(program, 0);
    struct Stop {
        pid_t program;
        int status = -1;
        bool stopped = false;
        int stop()
        {
            if (!stopped) {
                status = stopProgram(program);
                stopped = true;
            }
            return status;
        }
        ~Stop() { stop(); }
    } ending{program};

    ASSERT_TRUE(waitForOutput(output, "First frame of page Home at ", std::chrono::seconds(120)))
        << programOutput(output);
    XConnection x;
    ASSERT_TRUE(x.display());
    const auto window = x.windowOf(program, landingWindowTitle);
    ASSERT_TRUE(window) << "no window \"" << landingWindowTitle << "\" of the program";
    const Capture before = settledCapture(x, *window, std::chrono::seconds(60));
    ASSERT_FALSE(before.empty()) << "the window did not settle";

    // The same page built here, at the window's size.
    HeadlessPage page(package, {static_cast<double>(before.width), static_cast<double>(before.height)});
    ASSERT_TRUE(page.ready());
    const auto button = page.host->frame("localeButton");
    const auto banner = page.host->frame("bannerText");
    ASSERT_TRUE(button && banner) << testsupport::ui::framesById(*page.host);
    ASSERT_NE(page.host->description().find("Evening Light"), std::string::npos);
    EXPECT_GT(comparedPoints(page).size(), 50u);
    EXPECT_EQ(differences(before, page), std::vector<std::string>{});

    // The blurb beside the hero picture shows whole: its text, laid out at its width without a
    // limit, takes three lines, and the window shows the white glyphs of the third.
    const auto blurb = page.host->frame("blurb");
    ASSERT_TRUE(blurb);
    platform::ui::TextLayoutRequest request;
    platform::ui::TextRun run;
    run.string
        = "A small sample package: pages of view nodes, pictures drawn by a script, texts from its content data.";
    request.runs = {run};
    request.font = platform::ui::Font::system(18);
    request.width = blurb->width() + 1;
    const auto whole = platform::ui::TextLayout::make(request);
    const double line = whole->size().height / 3;
    ASSERT_GE(whole->size().height, 3 * 18) << "the blurb takes three lines at its width";
    EXPECT_GE(blurb->height(), whole->size().height - 1);
    const Rect thirdLine{blurb->minX(), blurb->minY() + 2 * line + 2, blurb->width(), line - 6};
    EXPECT_GT(pixelsLike(before, thirdLine, Color::white(), 0.1), 30) << keepPicture(before, "HomePage");
    keepPicture(before, "HomePage");

    // The locale button, tapped on the screen: the window shows the French texts, as the headless
    // page does after the same tap.
    x.click(*window, testsupport::ui::centerOf(*button));
    Capture after;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && after.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (const Capture shot = x.capture(*window); changedWithin(before, shot, *banner))
            after = settledCapture(x, *window, std::chrono::seconds(30));
    }
    ASSERT_FALSE(after.empty()) << "the tap changed nothing in the window";
    EXPECT_TRUE(page.host->tap(testsupport::ui::centerOf(*button)));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        page.host->update();
        return page.host->description().find("Lumière du soir") != std::string::npos && !page.host->isAnimating()
            && !page.host->needsUpdate();
    })) << page.host->description();
    ASSERT_TRUE(page.ready());
    EXPECT_EQ(differences(after, page), std::vector<std::string>{});
    // The points tell the two locales apart: the window before the tap is not the French page.
    EXPECT_FALSE(differences(before, page).empty());

    // SIGTERM ends it cleanly.
    const int status = ending.stop();
    const std::string text = programOutput(output);
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
    EXPECT_EQ(text.find("runtime error:"), std::string::npos) << text;
    EXPECT_EQ(text.find("LeakSanitizer"), std::string::npos) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
}

// The start's line comes with the first frame a shopper sees whole: the window then already shows
// the page at full strength, not a step of its fade-in. And on this display, which has no GPU, the
// program draws without GL, whether it chose the cairo renderer itself or found it named: neither
// the toolkit nor the web engine (the landing page preloads a web view) has mapped Mesa's EGL, its
// software rasteriser or LLVM by then.
TEST(ProgramWindow, TheFirstFrameLineComesWithThePageOpaqueAndNoGLDriverMapped)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    const std::map<std::string, std::string> starts[] = {{}, {{"GSK_RENDERER", "cairo"}}};
    for (auto environment : starts) {
        SCOPED_TRACE(environment.empty() ? "the program's own renderer" : "GSK_RENDERER=cairo");
        testsupport::TempFolder home("vitrane-window");
        const auto package = copyExampleAsBuilderPreview(home.path());
        const auto output = home.path() / "output.txt";
        // Without the test programs' preloaded GL driver: what is mapped is what the program loaded.
        environment["LD_PRELOAD"] = "";
        const pid_t program = startProgram(home.path(), output, builderPreviewArguments(package), environment);
        ASSERT_GT(program, 0);
        const StopAtEnd ending{program};
        XConnection x;
        ASSERT_TRUE(x.display());
        // The window is shown before it draws: found first, it is captured as soon as the line is
        // written (to the program's standard error first), while a fade would still be under way.
        const auto window = x.waitForWindow(program, landingWindowTitle, std::chrono::seconds(120));
        ASSERT_TRUE(window) << "no window \"" << landingWindowTitle << "\" of the program";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (fileText(output).find("First frame of page Home at ") == std::string::npos
            && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const Capture atLine = x.capture(*window);
        const std::string maps = fileText("/proc/" + std::to_string(program) + "/maps");
        ASSERT_NE(fileText(output).find("First frame of page Home at "), std::string::npos) << programOutput(output);
        ASSERT_FALSE(atLine.empty());

        for (const char* library : {"libEGL_mesa", "swrast_dri", "libgallium", "libLLVM"}) {
            const auto at = maps.find(library);
            EXPECT_EQ(at, std::string::npos)
                << maps.substr(maps.rfind('\n', at) + 1, maps.find('\n', at) - maps.rfind('\n', at));
        }
        // The engine is loaded (the preloaded web view): the check above is not of a process
        // without it.
        EXPECT_NE(maps.find("libwebkitgtk-"), std::string::npos);

        // The points of the page that the settled window shows as the headless page does: the
        // window showed them so already when the line was written (a fade's step darkens them).
        const Capture settled = settledCapture(x, *window, std::chrono::seconds(60));
        ASSERT_FALSE(settled.empty()) << "the window did not settle";
        HeadlessPage page(package, {static_cast<double>(settled.width), static_cast<double>(settled.height)});
        ASSERT_TRUE(page.ready());
        std::size_t shown = 0;
        std::vector<std::string> faint;
        for (const auto& point : comparedPoints(page)) {
            if (!testsupport::ui::sameColor(settled.pixel(point.x, point.y), point.colour, 0.03))
                continue;
            ++shown;
            if (!testsupport::ui::sameColor(atLine.pixel(point.x, point.y), point.colour, 0.03))
                faint.push_back(point.view + " (" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")");
        }
        EXPECT_GT(shown, 50u);
        EXPECT_LE(faint.size() * 20, shown)
            << keepPicture(atLine, "HomeAtFirstFrameLine") << ::testing::PrintToString(faint);
    }
}

namespace {

} // namespace

// The landing page in the program's window as a screen reader reads it over the accessibility bus,
// and the page's button pressed through its accessible action.
TEST(ProgramWindow, AScreenReaderReadsTheLandingPageAndPressesItsButton)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    testsupport::TempFolder home("vitrane-window");
    const auto output = home.path() / "output.txt";
    const pid_t program
        = startProgram(home.path(), output, builderPreviewArguments(copyExampleAsBuilderPreview(home.path())));
    ASSERT_GT(program, 0);
    const StopAtEnd ending{program};
    ASSERT_TRUE(waitForOutput(output, "First frame of page Home at ", std::chrono::seconds(120)))
        << programOutput(output);
    const auto reader = testsupport::gtk::AtspiReader::connect();
    ASSERT_TRUE(reader) << "no accessibility bus in this session";

    const auto page = readProgramUntil(
        *reader, program,
        [](const testsupport::gtk::AtspiNode& tree) {
            return tree.find("button", "Show the details") && tree.find("button", "Français")
                && tree.find("label", "Evening Light");
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(page && page->find("button", "Show the details") && page->find("label", "Evening Light"))
        << (page ? page->outline() : "(no application)");
    const std::string details = "Tapping the button stored a state that made this panel visible.";
    EXPECT_FALSE(page->find("label", details)) << "the details show before the press";

    // Pressed for the ear, the details show.
    EXPECT_TRUE(reader->doAction(*page->find("button", "Show the details"), "element.press"));
    const auto pressed = readProgramUntil(
        *reader, program, [&](const testsupport::gtk::AtspiNode& tree) { return tree.find("label", details); },
        std::chrono::seconds(60));
    EXPECT_TRUE(pressed && pressed->find("label", details)) << (pressed ? pressed->outline() : "(no application)");
}

// The program shows the windows its content asks for and nothing else; staff open the settings
// with Ctrl+comma in the page's window, and the settings name the program's version.
TEST(ProgramWindow, ShowsNoWindowButThePagesAndControlCommaOpensTheSettings)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    testsupport::TempFolder home("vitrane-window");
    const auto output = home.path() / "output.txt";
    const pid_t program
        = startProgram(home.path(), output, builderPreviewArguments(copyExampleAsBuilderPreview(home.path())));
    ASSERT_GT(program, 0);
    const StopAtEnd ending{program};
    ASSERT_TRUE(waitForOutput(output, "First frame of page Home at ", std::chrono::seconds(120)))
        << programOutput(output);
    XConnection x;
    ASSERT_TRUE(x.display());
    const auto window = x.windowOf(program, landingWindowTitle);
    ASSERT_TRUE(window);
    // Some time for any other window to come up, as the application's own window did.
    ASSERT_FALSE(settledCapture(x, *window, std::chrono::seconds(60)).empty());
    EXPECT_EQ(x.windowTitles(program), std::vector<std::string>{landingWindowTitle});

    x.controlKey(*window, XK_comma);
    std::optional<Window> settings;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!settings && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        settings = x.windowOf(program, "Settings");
    }
    ASSERT_TRUE(settings) << "Ctrl+comma opened no settings window";
    // No window manager places it on this display: it opens centred, at its ideal size.
    EXPECT_EQ(x.frameOf(*settings), (Rect{760, 190, 400, 700})) << x.shownWindows();

    // The version line names the program's version and build, as a screen reader reads it.
    const auto reader = testsupport::gtk::AtspiReader::connect();
    ASSERT_TRUE(reader) << "no accessibility bus in this session";
    const std::regex versionLine(R"(Version \d+\.\d+\.\d+ \(\w+\))");
    const std::function<bool(const testsupport::gtk::AtspiNode&)> namesVersion
        = [&](const testsupport::gtk::AtspiNode& node) {
              if (std::regex_match(node.name, versionLine) || (node.text && std::regex_match(*node.text, versionLine)))
                  return true;
              for (const auto& child : node.children)
                  if (namesVersion(child))
                      return true;
              return false;
          };
    const auto tree = readProgramUntil(*reader, program, namesVersion, std::chrono::seconds(60));
    ASSERT_TRUE(tree);
    EXPECT_TRUE(namesVersion(*tree)) << tree->outline();

    // A click anywhere on the Content tab opens that tab: its form shows (the package installed,
    // its region and store) in the window, which stays open.
    const auto* tab = tree->find("button", "Content");
    ASSERT_TRUE(tab) << tree->outline();
    for (const double across : {0.5, 0.75, 0.9}) {
        x.click(*settings, {tab->x + tab->width * across, tab->y + tab->height / 2.0});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(x.windowOf(program, "Settings")) << "a click " << across << " across the tab closed the settings";
    }
    const auto opened = readProgramUntil(
        *reader, program,
        [](const testsupport::gtk::AtspiNode& node) { return node.find("button", "Remove Demo Content"); },
        std::chrono::seconds(30));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->find("group", "Content") && opened->find("button", "Remove Demo Content")) << opened->outline();
    EXPECT_TRUE(x.windowOf(program, "Settings")) << "the click closed the settings";
    // The web bridge's scripts were found beside the program.
    EXPECT_EQ(programOutput(output).find("unable to find bundle named"), std::string::npos);
}

// GTK_DEBUG asking for the toolkit's inspector in the spellings GTK reads (any case; "all" names it
// too), on a computer without a configuration profile: the program says it refused it, and shows
// its page and no other window.
TEST(ProgramWindow, NoSpellingOfTheToolkitsDebugFlagsOpensTheInspector)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    XConnection x;
    ASSERT_TRUE(x.display());
    struct Run {
        std::string flags;
        std::unique_ptr<testsupport::TempFolder> home;
        fs::path output;
        std::unique_ptr<StopAtEnd> program;
    };
    std::vector<Run> runs;
    for (const char* flags : {"INTERACTIVE", "Interactive", "all"}) {
        Run run{flags, std::make_unique<testsupport::TempFolder>("vitrane-inspector"), {}, nullptr};
        run.output = run.home->path() / "output.txt";
        run.program = std::make_unique<StopAtEnd>();
        run.program->program = startProgram(run.home->path(), run.output,
            builderPreviewArguments(copyExampleAsBuilderPreview(run.home->path())), {{"GTK_DEBUG", flags}});
        ASSERT_GT(run.program->program, 0);
        runs.push_back(std::move(run));
    }
    for (const auto& run : runs) {
        SCOPED_TRACE("GTK_DEBUG=" + run.flags);
        ASSERT_TRUE(waitForOutput(run.output, "First frame of page Home at ", std::chrono::seconds(180)))
            << programOutput(run.output);
        EXPECT_TRUE(waitForOutput(run.output,
            "GTK_DEBUG asked for the toolkit's inspector: refused without a "
            "configuration profile",
            std::chrono::seconds(60)))
            << programOutput(run.output);
        const auto window = x.windowOf(run.program->program, landingWindowTitle);
        ASSERT_TRUE(window) << x.shownWindows();
        // Some time for any other window to come up, as the application's own window did.
        ASSERT_FALSE(settledCapture(x, *window, std::chrono::seconds(60)).empty());
        EXPECT_EQ(x.windowTitles(run.program->program), std::vector<std::string>{landingWindowTitle})
            << x.shownWindows();
    }
}

namespace {

// The landing page of the example ("Home"): its folder in a package copy.
fs::path landingPageFolder(const fs::path& package)
{
    return package / "F3B1C2D4-5E6F-4A7B-8C9D-0E1F2A3B4C50.qvpg";
}

// Whether some node of the tree has this role and a name containing `part`.
bool hasNamed(const testsupport::gtk::AtspiNode& node, const std::string& role, const std::string& part)
{
    if (node.role == role && node.name.find(part) != std::string::npos)
        return true;
    for (const auto& child : node.children)
        if (hasNamed(child, role, part))
            return true;
    return false;
}

// Whether some node of the tree has this role.
bool hasRole(const testsupport::gtk::AtspiNode& node, const std::string& role)
{
    if (node.role == role)
        return true;
    for (const auto& child : node.children)
        if (hasRole(child, role))
            return true;
    return false;
}

} // namespace

// A builder's mistakes in the package: a page that cannot be read shows the program's error page
// naming the file and the reason, and is never reported as shown; values the lenient reading leaves
// out are each logged once with the file and the node, and the page shows.
TEST(ProgramWindow, ABrokenPageShowsTheErrorPageAndLeftOutValuesAreLogged)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    const std::string shownText = "Still shown";
    struct Case {
        std::string name;
        std::function<void(const fs::path& package)> breakIt;
        // The file the error page names (relative to the package), and its reason; none: the page shows.
        std::optional<std::string> file;
        std::string reason;
        std::vector<std::string> logLines;
    };
    const std::vector<Case> cases{
        {"a syntax error",
            [](const fs::path& package) {
                std::ofstream(landingPageFolder(package) / "viewData.json")
                    << "{\n  \"viewType\" : \"vstack\",\n  \"views\" : [\n";
            },
            "F3B1C2D4-5E6F-4A7B-8C9D-0E1F2A3B4C50.qvpg/viewData.json", "not valid JSON", {"(at line 4, column 1)"}},
        {"a content file over the limit",
            [](const fs::path& package) {
                for (const char* locale : {"en_CA", "fr_CA"})
                    fs::resize_file(package / "content_data" / (std::string(locale) + ".json"), 65 * 1024 * 1024);
            },
            "content_data/", "a package file may have at most", {}},
        {"an unknown kind and an alert of the wrong shape",
            [&](const fs::path& package) {
                std::ofstream(landingPageFolder(package) / "viewData.json") << R"({
  "identifier" : "0D9C8B7A-6F5E-4D3C-8B2A-190817161514", "name" : "Home", "viewType" : "vstack",
  "views" : [
    {"identifier" : "A1000000-0000-4000-8000-000000000001", "viewType" : "text", "content" : ")"
                        + shownText + R"("},
    {"identifier" : "A1000000-0000-4000-8000-000000000002", "viewType" : "sparkle"},
    {"identifier" : "A1000000-0000-4000-8000-000000000003", "viewType" : "button",
     "alertInfo" : {"titleViewData" : {"identifier" : "A1000000-0000-4000-8000-000000000004", "viewType" : "text",
       "content" : "Sure?"}, "messageViewData" : [], "primaryButtonViewData" : [], "secondaryButtonViewData" : [],
       "primaryActions" : [], "secondaryActions" : []}}
  ]
})";
            },
            std::nullopt, "",
            {"viewData.json: node A1000000-0000-4000-8000-000000000002: viewType",
                "viewData.json: node A1000000-0000-4000-8000-000000000003: alertInfo.titleViewData"}},
    };
    std::vector<ProgramRun> runs;
    for (const auto& c : cases) {
        ProgramRun run;
        run.home = std::make_unique<testsupport::TempFolder>("vitrane-broken-page");
        run.package = copyExampleAsBuilderPreview(run.home->path());
        c.breakIt(run.package);
        run.output = run.home->path() / "output.txt";
        run.program = startProgram(run.home->path(), run.output, builderPreviewArguments(run.package));
        ASSERT_GT(run.program, 0);
        runs.push_back(std::move(run));
    }
    const auto reader = testsupport::gtk::AtspiReader::connect();
    ASSERT_TRUE(reader) << "no accessibility bus in this session";
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto& c = cases[index];
        auto& run = runs[index];
        SCOPED_TRACE(c.name);
        if (c.file) {
            const std::string file = (run.package / *c.file).string();
            ASSERT_TRUE(waitForOutput(run.output, "Showing the error page of page Home", std::chrono::seconds(120)))
                << programOutput(run.output);
            const auto tree = readProgramUntil(
                *reader, run.program,
                [&](const testsupport::gtk::AtspiNode& node) {
                    return hasNamed(node, "label", "This page cannot be shown") && hasNamed(node, "label", file)
                        && hasNamed(node, "label", c.reason);
                },
                std::chrono::seconds(60));
            ASSERT_TRUE(tree);
            EXPECT_TRUE(hasNamed(*tree, "label", file) && hasNamed(*tree, "label", c.reason)) << tree->outline();
        } else {
            ASSERT_TRUE(waitForOutput(run.output, "First frame of page Home at ", std::chrono::seconds(120)))
                << programOutput(run.output);
            // The rest of the page shows: the button whose alert was left out.
            const auto tree = readProgramUntil(
                *reader, run.program, [&](const testsupport::gtk::AtspiNode& node) { return hasRole(node, "button"); },
                std::chrono::seconds(60));
            ASSERT_TRUE(tree);
            EXPECT_TRUE(hasRole(*tree, "button")) << tree->outline();
            EXPECT_FALSE(hasNamed(*tree, "label", "This page cannot be shown")) << tree->outline();
        }
        const int status = stopProgram(run.program);
        const std::string text = programOutput(run.output);
        const std::string console = logsText(run.home->path(), ".", "Console");
        if (c.file) {
            EXPECT_EQ(text.find("First frame of page"), std::string::npos) << text;
            EXPECT_EQ(occurrences(console, "Page Home cannot be shown: " + (run.package / *c.file).string()), 1u)
                << console;
            // The terminal hears of it too.
            EXPECT_NE(fileText(run.output).find("Page Home cannot be shown: "), std::string::npos) << text;
        }
        for (const auto& line : c.logLines)
            EXPECT_EQ(occurrences(console, line), 1u) << line << "\n" << console;
        EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
        EXPECT_EQ(text.find("runtime error:"), std::string::npos) << text;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    }
}

namespace {

// The example package's screensaver clip installed as the program keeps its attract-loop videos
// ("videos/current" of its persistent data), as a download would leave them.
void installExampleAttractLoop(const fs::path& home)
{
    const fs::path clip = fs::path(VITRANE_EXAMPLE_PACKAGE).parent_path() / "AttractLoop";
    const fs::path installed = home / "Documents/PLNPersistentData/videos/current";
    fs::create_directories(installed);
    fs::copy(clip, installed, fs::copy_options::recursive);
}

// A builder's preview that selects no device type for attract loops starts without installed ones
// (it removes them); the clip is installed once it has, as a download would leave it. The start
// can take longer than the time-out: the shopper stays busy until then, and the shopper's time
// begins when this returns.
void installClipOnceThePreviewShows(const fs::path& home, const fs::path& output, const std::string& landing = "Home")
{
    const auto started = std::chrono::steady_clock::now();
    resetDisplayIdleTime();
    while (!waitForOutput(output, "Package preview settings ZMM Device Type is empty", std::chrono::seconds(1))
        || !waitForOutput(output, "First frame of page " + landing + " at ", std::chrono::seconds(1))) {
        resetDisplayIdleTime();
        ASSERT_LT(std::chrono::steady_clock::now(), started + std::chrono::seconds(120)) << programOutput(output);
    }
    installExampleAttractLoop(home);
}

} // namespace

// Idle on a one-monitor display: the monitor stands for the built-in display and the screensaver
// finds the installed clip; once the screensaver has shown, the landing page comes back in the
// store's default locale, whatever language the last shopper chose.
TEST(ProgramWindow, AfterIdleTheLandingPageComesBackInTheStoresLocaleOnTheMonitor)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    testsupport::TempFolder home("vitrane-window");
    const auto package = copyExampleAsBuilderPreview(home.path());
    // Time-outs shortened in the copy: idle after 20 seconds without input.
    ASSERT_TRUE(shortenAppTimeout(package, 20));

    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output, builderPreviewArguments(package));
    ASSERT_GT(program, 0);
    const StopAtEnd ending{program};
    ASSERT_NO_FATAL_FAILURE(installClipOnceThePreviewShows(home.path(), output));
    // The shopper's time begins now.
    resetDisplayIdleTime();
    XConnection x;
    ASSERT_TRUE(x.display());
    const auto window = x.windowOf(program, landingWindowTitle);
    ASSERT_TRUE(window);
    // Quickly, before the short time-out: the window's size (a whole capture takes long), the
    // page's frames at it, and the banner's pixels.
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x.display(), *window, &attributes));
    HeadlessPage page(package, {static_cast<double>(attributes.width), static_cast<double>(attributes.height)});
    ASSERT_TRUE(page.ready());
    const auto button = page.host->frame("localeButton");
    const auto banner = page.host->frame("bannerText");
    ASSERT_TRUE(button && banner);
    const Capture english = x.capture(*window, *banner);
    ASSERT_FALSE(english.empty());

    // The shopper switches to French.
    x.click(*window, testsupport::ui::centerOf(*button));
    ASSERT_FALSE(captureUntil(
        x, *window, *banner, [&](const Capture& shot) { return changedWithin(english, shot, *banner); },
        std::chrono::seconds(30))
                     .empty())
        << "the tap changed nothing";

    // Left alone, the program goes idle and shows its screensaver, on the one monitor, with the
    // installed clip.
    ASSERT_TRUE(waitForOutput(output, "showScreenSaver", std::chrono::seconds(90))) << programOutput(output);
    // The landing window closes and comes back beneath the screensaver; the next shopper's tap
    // ends the screensaver, and the landing page shows in English.
    std::optional<Window> landing;
    const auto back = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < back && !(landing && *landing != *window)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        landing = x.windowOf(program, landingWindowTitle);
    }
    ASSERT_TRUE(landing && *landing != *window) << "the landing window did not come back\n" << programOutput(output);
    const auto saver = x.windowOf(program, "Screensaver");
    ASSERT_TRUE(saver) << "no screensaver over the landing window\n" << programOutput(output);
    x.click(*saver, {200, 200});
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (x.windowOf(program, "Screensaver") && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Capture again = settledCapture(x, *landing, std::chrono::seconds(30));
    ASSERT_FALSE(again.empty()) << "the landing page did not come back\n" << programOutput(output);
    keepPicture(again, "LandingAfterIdle");
    EXPECT_EQ(differences(again, page), std::vector<std::string>{}) << "not the English landing page";
    const std::string text = programOutput(output);
    EXPECT_EQ(
        text.find("configured to present screensavers on the built-in display but none was found"), std::string::npos);
    EXPECT_EQ(text.find("No videos found"), std::string::npos);
}

namespace {

// The window of the program with this title that is not `other`, once one shows; none when none
// did before the deadline.
std::optional<Window> otherWindowOf(
    const XConnection& x, pid_t program, const std::string& title, Window other, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    do {
        for (const Window window : x.windowsOf(program, title))
            if (window != other)
                return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

} // namespace

// Home links to every other page of the example: a tap on a link opens that page's window over
// Home, showing the page as it asks for at the window's size (its texts and colours, compared with
// the same page rendered here); the page's Home button closes it, and Home shows again.
TEST(ProgramWindow, EveryPageIsReachedByATapFromHomeAndItsHomeButtonLeadsBack)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    testsupport::TempFolder home("vitrane-window");
    const auto package = copyExampleAsBuilderPreview(home.path());
    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output, builderPreviewArguments(package));
    ASSERT_GT(program, 0);
    const StopAtEnd ending{program};
    ASSERT_TRUE(waitForOutput(output, "First frame of page Home at ", std::chrono::seconds(120)))
        << programOutput(output);
    XConnection x;
    ASSERT_TRUE(x.display());
    const auto homeWindow = x.windowOf(program, landingWindowTitle);
    ASSERT_TRUE(homeWindow);
    const Capture homeShot = settledCapture(x, *homeWindow, std::chrono::seconds(60));
    ASSERT_FALSE(homeShot.empty()) << "the window did not settle";
    const platform::ui::Size size{static_cast<double>(homeShot.width), static_cast<double>(homeShot.height)};
    HeadlessPage homePage(package, size);
    ASSERT_TRUE(homePage.ready());
    // The links show on Home as the page asks for.
    const std::vector<std::string> links{"linkToCards", "linkToKinds", "linkToAbout", "linkToWeb"};
    EXPECT_EQ(differences(homeShot, homePage, links), std::vector<std::string>{});
    keepPicture(homeShot, "HomeLinks");
    EXPECT_GT(comparedPoints(homePage, links).size(), 20u);

    struct Case {
        std::string link;
        std::string page;
        // The views of the page compared with the page rendered here.
        std::vector<std::string> views;
        std::string homeButton;
    };
    const std::vector<Case> cases{
        {"linkToCards", "Cards", {"cardsTitle", "cardsHome"}, "cardsHome"},
        {"linkToKinds", "Kinds", {"kindsTitle", "kindsHome", "kindsRevealerTitle"}, "kindsHome"},
        {"linkToAbout", "About", {"aboutTitle", "aboutHome", "band", "aboutBody", "footBand"}, "aboutHome"},
        {"linkToWeb", "Web", {"webHome", "webBar"}, "webHome"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.page);
        const auto link = homePage.host->frame(test.link);
        ASSERT_TRUE(link) << testsupport::ui::framesById(*homePage.host);
        x.click(*homeWindow, testsupport::ui::centerOf(*link));
        const auto opened = otherWindowOf(x, program, landingWindowTitle, *homeWindow, std::chrono::seconds(30));
        ASSERT_TRUE(opened) << "no window opened for " << test.page;
        // Above Home.
        const auto stacked = x.windowsOf(program, landingWindowTitle);
        ASSERT_FALSE(stacked.empty());
        EXPECT_EQ(stacked.back(), *opened);

        HeadlessPage page(package, size, test.page);
        ASSERT_TRUE(page.ready());
        Capture shown = settledCapture(x, *opened, std::chrono::seconds(60));
        ASSERT_FALSE(shown.empty()) << "the window did not settle";
        EXPECT_GT(comparedPoints(page, test.views).size(), 20u) << testsupport::ui::framesById(*page.host);
        EXPECT_EQ(differences(shown, page, test.views), std::vector<std::string>{});
        keepPicture(shown, "LinkedPage" + test.page);
        if (test.page == "Web") {
            // The site itself: its navy background fills most of the web view once it has loaded.
            const auto site = page.host->frame("welcomeSite");
            ASSERT_TRUE(site);
            const Color navy = Color::rgba8(27, 42, 78);
            const Capture loaded = captureUntil(
                x, *opened, *site,
                [&](const Capture& shot) {
                    return pixelsLike(shot, *site, navy, 0.03) > static_cast<int>(site->width() * site->height() / 2);
                },
                std::chrono::seconds(60));
            EXPECT_FALSE(loaded.empty()) << "the web site did not show";
            keepPicture(x.capture(*opened), "LinkedPageWeb");
        }

        // The page's Home button closes its window: Home alone shows again.
        const auto button = page.host->frame(test.homeButton);
        ASSERT_TRUE(button);
        x.click(*opened, testsupport::ui::centerOf(*button));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end && x.windowsOf(program, landingWindowTitle).size() > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(x.windowsOf(program, landingWindowTitle), std::vector<Window>{*homeWindow});
    }
}

// A builder's preview that selects a page (the ".spage" file beside the package) shows that page in
// the window it opens, not the landing page.
TEST(ProgramWindow, ABuilderPreviewShowsThePageItSelected)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    testsupport::TempFolder home("vitrane-window");
    const auto package = copyExampleAsBuilderPreview(home.path());
    const std::string cards = "C7D2E3F4-A5B6-4C7D-8E9F-0A1B2C3D4E50";
    std::ofstream(fs::path(package).replace_extension(".spage"), std::ios::binary) << "\"" << cards << "\"";
    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output, builderPreviewArguments(package));
    ASSERT_GT(program, 0);
    const StopAtEnd ending{program};
    ASSERT_TRUE(waitForOutput(output, "First frame of page Cards at ", std::chrono::seconds(120)))
        << programOutput(output);
    XConnection x;
    ASSERT_TRUE(x.display());
    const auto windows = x.windowsOf(program, landingWindowTitle);
    ASSERT_EQ(windows.size(), 1u) << "one window, the selected page's";
    const Capture shown = settledCapture(x, windows.front(), std::chrono::seconds(60));
    ASSERT_FALSE(shown.empty()) << "the window did not settle";
    HeadlessPage page(package, {static_cast<double>(shown.width), static_cast<double>(shown.height)}, "Cards");
    ASSERT_TRUE(page.ready());
    EXPECT_GT(comparedPoints(page).size(), 20u);
    EXPECT_EQ(differences(shown, page, {"cardsTitle", "cardsHome"}), std::vector<std::string>{})
        << keepPicture(shown, "SelectedPage");
    const std::string text = programOutput(output);
    EXPECT_EQ(text.find("First frame of page Home"), std::string::npos) << text;
    EXPECT_EQ(text.find("Can't decode the selected page settings"), std::string::npos) << text;
}

// With the time-outs shortened: the program goes idle, and its screensaver covers the monitor and
// plays the installed clip (its pixels change from frame to frame), staying on top while the
// landing page's window is closed and opened again beneath it; a tap ends it, and the landing page
// shows.
TEST(ProgramWindow, TheScreensaverPlaysItsClipUntilATapShowsTheLandingPage)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    testsupport::TempFolder home("vitrane-window");
    const auto package = copyExampleAsBuilderPreview(home.path());
    ASSERT_TRUE(shortenAppTimeout(package, 10));

    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output, builderPreviewArguments(package));
    ASSERT_GT(program, 0);
    const StopAtEnd ending{program};
    ASSERT_NO_FATAL_FAILURE(installClipOnceThePreviewShows(home.path(), output));
    resetDisplayIdleTime();
    XConnection x;
    ASSERT_TRUE(x.display());
    const auto landing = x.windowOf(program, landingWindowTitle);
    ASSERT_TRUE(landing);

    ASSERT_TRUE(waitForOutput(output, "showScreenSaver", std::chrono::seconds(90))) << programOutput(output);
    std::optional<Window> saver;
    const auto appear = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!saver && std::chrono::steady_clock::now() < appear) {
        saver = x.windowOf(program, "Screensaver");
        if (!saver)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(saver) << "no screensaver window\n" << programOutput(output);
    const auto shownAt = std::chrono::steady_clock::now();

    // The landing page's window closes and opens again beneath it (2.5 seconds later); meanwhile,
    // and for a while after, the screensaver stays the topmost window of the program.
    const std::vector<std::string> beneath{landingWindowTitle, "Screensaver"};
    std::optional<std::chrono::steady_clock::time_point> reopened;
    bool closed = false;
    while (!reopened || std::chrono::steady_clock::now() < *reopened + std::chrono::seconds(2)) {
        const auto titles = x.windowTitles(program);
        ASSERT_FALSE(titles.empty());
        if (titles.back() != "Screensaver") {
            // With no window manager to keep it above, a page window that opens shows over it
            // until the window has drawn its first frame and the screensaver is raised again: a
            // moment, not longer.
            const auto from = std::chrono::steady_clock::now();
            const auto onTop = [&] {
                const auto now = x.windowTitles(program);
                return !now.empty() && now.back() == "Screensaver";
            };
            while (!onTop()) {
                ASSERT_LT(std::chrono::steady_clock::now(), from + std::chrono::seconds(1))
                    << "covered " << std::chrono::duration<double>(from - shownAt).count() << " s after it showed\n"
                    << programOutput(output);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            continue;
        }
        closed = closed || titles.size() == 1;
        if (closed && !reopened && titles == beneath)
            reopened = std::chrono::steady_clock::now();
        ASSERT_LT(std::chrono::steady_clock::now(), shownAt + std::chrono::seconds(60))
            << "the landing window did not open again beneath the screensaver\n"
            << programOutput(output);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(x.windowTitles(program), beneath);

    // The clip plays in it: the middle of the screen shows the clip's colours, not black, and
    // pictures a little apart differ (a still picture never would; a busy machine shows black while
    // the clip loads again for its next turn).
    const auto clip = watchClip(x, *saver);
    ASSERT_FALSE(clip.closed) << "the screensaver closed\n" << programOutput(output);
    EXPECT_FALSE(clip.last.empty()) << "the clip is not drawn";
    EXPECT_GE(clip.changes, 2) << "the clip does not play";
    if (!clip.last.empty())
        keepPicture(clip.last, "Screensaver");
    EXPECT_EQ(x.windowTitles(program).back(), "Screensaver");

    // A tap ends the screensaver: its window goes, and the landing page shows as it asks for.
    x.click(*saver, {200, 200});
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (x.windowOf(program, "Screensaver") && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(x.windowOf(program, "Screensaver")) << "the tap left the screensaver";
    const auto back = x.windowOf(program, landingWindowTitle);
    ASSERT_TRUE(back);
    EXPECT_EQ(x.windowTitles(program).back(), landingWindowTitle);
    const Capture again = settledCapture(x, *back, std::chrono::seconds(30));
    ASSERT_FALSE(again.empty());
    HeadlessPage page(package, {static_cast<double>(again.width), static_cast<double>(again.height)});
    ASSERT_TRUE(page.ready());
    EXPECT_EQ(differences(again, page), std::vector<std::string>{}) << keepPicture(again, "LandingAfterScreensaver");
    EXPECT_TRUE(waitForOutput(output, "showLandingContent", std::chrono::seconds(30)));
}

// A new device of QA started against the content server program: it has signed on (the test user
// of automated runs), authorised, registered and shows Home.
struct RegisteredDevice {
    testsupport::TempFolder folder{"vitrane-road"};
    std::unique_ptr<contentserver_tests::ServerProgram> server;
    std::string ticket;
    fs::path home = folder.path() / "home";
    fs::path package;
    fs::path output = home / "output.txt";
    pid_t program = -1;

    RegisteredDevice() = default;
    RegisteredDevice(const RegisteredDevice&) = delete;
    RegisteredDevice& operator=(const RegisteredDevice&) = delete;
    ~RegisteredDevice()
    {
        if (program > 0)
            stopProgram(program);
    }
};

void startRegisteredDevice(RegisteredDevice& device, std::vector<std::string> serverArguments)
{
    serverArguments.insert(serverArguments.begin(), {"--package", VITRANE_EXAMPLE_PACKAGE});
    device.server = std::make_unique<contentserver_tests::ServerProgram>(
        VITRANE_CONTENTSERVER_PATH, device.folder.path() / "server", serverArguments);
    const auto ticket = serverSignOnTicket(*device.server);
    ASSERT_TRUE(ticket) << fileText(device.server->output());
    device.ticket = *ticket;
    const auto resources = resourcesNamingServer(device.folder.path() / "resources", *device.server, ticket);
    fs::create_directories(device.home);
    device.package = copyExampleAsBuilderPreview(device.home);
    const auto launch = roadLaunch(device.home, device.package, resources, *device.server);
    device.program = startProgram(device.home, device.output, launch.arguments, launch.environment);
    ASSERT_GT(device.program, 0);
    ASSERT_TRUE(waitForOutput(device.output, "First frame of page Home at ", std::chrono::seconds(180)))
        << programOutput(device.output) << fileText(device.server->output());
    ASSERT_TRUE(waitForOutput(device.output, "Register device success", std::chrono::seconds(30)))
        << programOutput(device.output);
}

// The texts of the files a zip archive holds, unpacked into `scratch`; none when it does not unpack.
std::vector<std::string> archiveTexts(const fs::path& archive, const fs::path& scratch)
{
    std::vector<std::string> texts;
    const auto unpacked = scratch / archive.filename();
    fs::create_directories(unpacked);
    if (vitrane::core::extractZipArchive(archive, unpacked))
        return texts;
    for (const auto& file : fs::recursive_directory_iterator(unpacked)) {
        if (file.is_regular_file())
            texts.push_back(fileText(file.path()));
    }
    return texts;
}

// A device registered with the content server program uploads what it records: its system events,
// and a tap on a page button as an analytics record naming the package. An upload the server
// refuses stays on the device for the next try.
TEST(ProgramWindow, ARegisteredDeviceUploadsItsTapsAndSystemEventsAndKeepsARefusedUpload)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    RegisteredDevice device;
    // An upload every five seconds; the first ones are refused.
    ASSERT_NO_FATAL_FAILURE(startRegisteredDevice(device, {"--upload-interval", "5", "--fail", "upload"}));
    auto& server = *device.server;
    const auto& folder = device.folder;
    const auto& home = device.home;
    const auto& package = device.package;
    const auto program = device.program;

    XConnection x;
    ASSERT_TRUE(x.display());
    const auto homeWindow = x.windowOf(program, landingWindowTitle);
    ASSERT_TRUE(homeWindow);
    const Capture shot = settledCapture(x, *homeWindow, std::chrono::seconds(60));
    ASSERT_FALSE(shot.empty()) << "the window did not settle";
    HeadlessPage homePage(package, {static_cast<double>(shot.width), static_cast<double>(shot.height)});
    ASSERT_TRUE(homePage.ready());
    const auto link = homePage.host->frame("linkToCards");
    ASSERT_TRUE(link) << testsupport::ui::framesById(*homePage.host);

    // A refused archive stays on the device (it is sent again at a content check, which a builder's
    // preview never makes); the server then takes uploads, before the tap.
    resetDisplayIdleTime();
    const auto refused = "POST /zuul/api/v1/logs/user-event 500";
    ASSERT_TRUE(server.waitForOutput(refused, std::chrono::seconds(120))) << fileText(server.output());
    const auto flushed = home / "Documents/PLNPersistentData/logs/flushed";
    std::vector<fs::path> kept;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(flushed, error)) {
        if (entry.path().extension() == ".zip")
            kept.push_back(entry.path());
    }
    ASSERT_FALSE(kept.empty()) << "a refused archive is kept for the next try";
    server.command("fail none");
    ASSERT_TRUE(server.waitForOutput("failing on purpose: none"));

    // The tap, after the refusal: it reaches the server with the next analytics upload.
    x.click(*homeWindow, testsupport::ui::centerOf(*link));
    // The tap took: the Cards page's window opened.
    ASSERT_TRUE(otherWindowOf(x, program, landingWindowTitle, *homeWindow, std::chrono::seconds(30)))
        << "the tap opened no window\n"
        << programOutput(device.output);

    // The server received both kinds; the tap is in an analytics archive, with the package's fields.
    const auto records = [&](const std::string& kind) {
        std::vector<boost::json::object> found;
        for (const auto& entry : fs::directory_iterator(server.uploads(), error)) {
            if (entry.path().filename().string().rfind(kind + "-", 0) != 0)
                continue;
            for (const auto& text : archiveTexts(entry.path(), folder.path() / "unpacked")) {
                std::istringstream lines(text);
                for (std::string line; std::getline(lines, line);) {
                    boost::system::error_code parseError;
                    auto value = boost::json::parse(line, parseError);
                    if (!parseError && value.is_object())
                        found.push_back(value.as_object());
                }
            }
        }
        return found;
    };
    const auto text = [](const boost::json::object& record, const char* key) {
        const auto* value = record.if_contains(key);
        return value && value->is_string() ? std::string(value->as_string()) : std::string();
    };
    std::optional<boost::json::object> tap;
    bool systemEvents = false;
    const auto receivedBy = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while ((!tap || !systemEvents) && std::chrono::steady_clock::now() < receivedBy) {
        for (const auto& record : records("user-event")) {
            if (text(record, "eventName") == "Open Cards")
                tap = record;
        }
        systemEvents = !records("system-event").empty();
        if (!tap || !systemEvents)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(systemEvents) << "no system event among the uploads\n" << fileText(server.output());
    ASSERT_TRUE(tap) << "no tap among the uploaded analytics\n" << fileText(server.output());
    EXPECT_EQ(text(*tap, "eventType"), "touchend");
    EXPECT_EQ(text(*tap, "packageId"), exampleIdentifier);
    EXPECT_EQ(text(*tap, "packageName"), "Example");
    EXPECT_EQ(text(*tap, "packageVersion"), "7");
    EXPECT_EQ(text(*tap, "locale"), "en_CA");
    EXPECT_EQ(text(*tap, "pageName"), "Home");
}

// After the device signed on and registered, nothing it logged names a secret: no log, analytics or
// system-event file, kept or uploaded, holds the service ticket, the token, the shared secret or a
// query value of the signed archive address; and what the program made under its home is the
// user's alone.
TEST(ProgramWindow, AfterSignOnAndRegistrationNoLogNamesASecretAndTheProgramsFilesAreTheUsersAlone)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    RegisteredDevice device;
    ASSERT_NO_FATAL_FAILURE(startRegisteredDevice(device, {"--upload-interval", "5"}));
    ASSERT_TRUE(device.server->waitForOutput("POST /zuul/api/v1/logs/user-event 200", std::chrono::seconds(90)));
    ASSERT_TRUE(device.server->waitForOutput("POST /api/v1/logs/system-event 200", std::chrono::seconds(90)));
    stopProgram(device.program);
    device.program = -1;

    const auto credentials = vitrane::app::loadAuthTokenSettings(
        platform::SecretStore::makeFileStore(device.home / ".local/share/vitrane/secrets"));
    ASSERT_TRUE(credentials && credentials->qvxAuthToken && credentials->deviceSharedSecretKey)
        << "the device keeps its credentials in its secret store";
    // The ticket as the program holds and sends it (the delegated identity's ticket).
    const std::vector<std::pair<std::string, std::string>> secrets{
        {"the service ticket", foundation::base64Encoded(device.ticket)},
        {"the token", *credentials->qvxAuthToken},
        {"the shared secret", *credentials->deviceSharedSecretKey},
    };
    // Every log the program wrote, the archives it kept and those the server received, unpacked.
    std::vector<std::pair<std::string, std::string>> logs{{"standard output", fileText(device.output)}};
    const auto scratch = device.folder.path() / "scanned";
    const auto logFolder = device.home / "Documents/PLNPersistentData/logs";
    for (const auto& entry : fs::recursive_directory_iterator(logFolder)) {
        if (!entry.is_regular_file())
            continue;
        if (entry.path().extension() == ".zip") {
            for (auto& text : archiveTexts(entry.path(), scratch))
                logs.emplace_back(entry.path().string(), std::move(text));
        } else {
            logs.emplace_back(entry.path().string(), fileText(entry.path()));
        }
    }
    std::size_t uploads = 0;
    for (const auto& entry : fs::directory_iterator(device.server->uploads())) {
        ++uploads;
        for (auto& text : archiveTexts(entry.path(), scratch / "uploads"))
            logs.emplace_back(entry.path().string(), std::move(text));
    }
    EXPECT_GE(uploads, 2u);
    // The archive was downloaded at its signed address: both of its query values are redacted.
    const std::regex queryValue(R"((Signature|Expires)=(?!<redacted>)[^&\s"]+)");
    for (const auto& [name, text] : logs) {
        for (const auto& [what, secret] : secrets)
            EXPECT_EQ(text.find(secret), std::string::npos) << name << " holds " << what;
        std::smatch found;
        EXPECT_FALSE(std::regex_search(text, found, queryValue)) << name << " holds " << found.str();
    }

    // Folders 700 and files 600: what the program keeps, logs and caches under the home (the
    // test's own preview folder and settings aside).
    for (const auto& top : {fs::path("Documents/PLNPersistentData"), fs::path(".config/vitrane"),
             fs::path(".local/share/vitrane"), fs::path(".cache")}) {
        ASSERT_TRUE(fs::exists(device.home / top)) << top;
        for (const auto& entry : fs::recursive_directory_iterator(device.home / top)) {
            const auto permissions = entry.symlink_status().permissions() & fs::perms::all;
            if (entry.is_directory())
                EXPECT_EQ(permissions, fs::perms::owner_all) << entry.path();
            else if (entry.is_regular_file())
                EXPECT_EQ(permissions, fs::perms::owner_read | fs::perms::owner_write) << entry.path();
        }
    }
}

namespace {

// The program's sign-on window, once it shows the server's page.
void waitForSignOnWindow(const XConnection& x, pid_t program, const fs::path& output,
    const contentserver_tests::ServerProgram& server, std::optional<Window>& window)
{
    ASSERT_TRUE(server.waitForOutput("GET /signon 200", std::chrono::seconds(120)))
        << programOutput(output) << fileText(server.output());
    const auto shownBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(window = x.windowOf(program, "Staff Sign-On")) && std::chrono::steady_clock::now() < shownBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(window) << programOutput(output);
}

} // namespace

// A new device's road begins at the staff sign-on, in the window the program opens on the
// environment's sign-on page: a wrong password leaves staff on the page, the right one signs on,
// the device authorises itself and the administration window opens; Escape cancels the sign-on.
TEST(ProgramWindow, StaffSignOnInTheProgramsWindowAndTheDeviceAuthorisesItself)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Escape" : "the password");
        testsupport::TempFolder folder("vitrane-signon");
        contentserver_tests::ServerProgram server(
            VITRANE_CONTENTSERVER_PATH, folder.path() / "server", {"--package", VITRANE_EXAMPLE_PACKAGE});
        const auto resources = resourcesNamingServer(folder.path() / "resources", server, std::nullopt);
        const auto home = folder.path() / "home";
        fs::create_directories(home);
        const auto output = home / "output.txt";
        const pid_t program = startProgram(home, output, {"-selectedEnvironment", "QA"},
            {{"VITRANE_APP_RESOURCES", resources.string()}, {"VITRANE_DEPLOYMENT_DIR", server.deployment().string()}});
        ASSERT_GT(program, 0);
        StopAtEnd ending{program};
        XConnection x;
        ASSERT_TRUE(x.display());
        std::optional<Window> window;
        ASSERT_NO_FATAL_FAILURE(waitForSignOnWindow(x, program, output, server, window));
        // The page has drawn its form (the user name field has the focus).
        ASSERT_FALSE(settledCapture(x, *window, std::chrono::seconds(30)).empty());
        // No window manager places it on this display: it opens centred.
        EXPECT_EQ(x.frameOf(*window), (Rect{700, 200, 520, 680})) << x.shownWindows();

        if (cancel) {
            x.type(*window, "", XK_Escape);
            EXPECT_TRUE(waitForOutput(output, "Keyloom login cancelled", std::chrono::seconds(30)))
                << programOutput(output);
            EXPECT_EQ(fileText(server.output()).find("POST /api/v1/authenticate"), std::string::npos);
            // Ended at once, as a kiosk is at closing time, while the start's certificate checks
            // may still run on their threads: it ends by itself, cleanly.
            kill(program, SIGTERM);
            int status = 0;
            pid_t ended = 0;
            const auto endBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while ((ended = waitpid(program, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < endBy)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (ended == 0) {
                kill(program, SIGKILL);
                waitpid(program, &status, 0);
            }
            ending.program = -1;
            const auto text = programOutput(output);
            EXPECT_NE(ended, 0) << "the program did not end\n" << text;
            EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos) << text;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
            continue;
        }
        x.type(*window, server.userName(), XK_Tab);
        x.type(*window, "wrong", XK_Return);
        ASSERT_TRUE(server.waitForOutput("POST /signon 200")) << fileText(server.output());
        ASSERT_TRUE(x.windowOf(program, "Staff Sign-On")) << "the window stays for another try";
        // The form again, its user name kept or not: typed afresh.
        ASSERT_FALSE(settledCapture(x, *window, std::chrono::seconds(30)).empty());
        x.controlKey(*window, XK_a);
        x.type(*window, server.userName(), XK_Tab);
        x.type(*window, server.password(), XK_Return);
        ASSERT_TRUE(server.waitForOutput("POST /signon 303")) << fileText(server.output());
        ASSERT_TRUE(server.waitForOutput("POST /api/v1/authenticate 200", std::chrono::seconds(60)))
            << programOutput(output) << fileText(server.output());
        EXPECT_TRUE(waitForOutput(output, "Keyloom login success for " + server.userName(), std::chrono::seconds(10)));
        for (const char* line : {"GET /api/v1/device/configuration 200", "GET /api/v1/translation/translations 200"})
            EXPECT_TRUE(server.waitForOutput(line)) << line << "\n" << fileText(server.output());
        EXPECT_TRUE(waitForOutput(output, "starting task: showAdminUITask", std::chrono::seconds(60)));
        std::optional<Window> settings;
        const auto openedBy = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!(settings = x.windowOf(program, "Settings")) && std::chrono::steady_clock::now() < openedBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(settings) << "the administration window did not open\n" << programOutput(output);
        EXPECT_FALSE(x.windowOf(program, "Staff Sign-On")) << "the sign-on window is gone";
        // The page's address is logged with its query values redacted, and the ticket never.
        const auto text = programOutput(output);
        EXPECT_NE(text.find("Opening the sign-on window at https://"), std::string::npos) << text;
        std::smatch found;
        EXPECT_FALSE(std::regex_search(text, found, std::regex(R"((ticket|service)=(?!<redacted>)[^&\s"]+)")))
            << found.str();
    }
}

namespace {

// Staff sign on in the program's own sign-on window, with the server's password.
void signOnInTheWindow(
    const XConnection& x, pid_t program, const fs::path& output, const contentserver_tests::ServerProgram& server)
{
    std::optional<Window> window;
    ASSERT_NO_FATAL_FAILURE(waitForSignOnWindow(x, program, output, server, window));
    // Keys typed while the page is still taking the focus can go astray, as they do for a person,
    // who types again: a form sent back (200) is filled afresh.
    // The page settles within a minute even when every display test of the suite starts at once.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_FALSE(settledCapture(x, *window, std::chrono::seconds(60)).empty())
            << "the sign-on window " << *window
            << " never settled; the program's sign-on window now: " << x.windowOf(program, "Staff Sign-On").value_or(0)
            << "\n"
            << programOutput(output);
        x.controlKey(*window, XK_a);
        x.type(*window, server.userName(), XK_Tab);
        x.type(*window, server.password(), XK_Return);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (occurrences(fileText(server.output()), "POST /signon ") < static_cast<std::size_t>(attempt)
            && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (server.waitForOutput("POST /signon 303", std::chrono::seconds(1)))
            break;
    }
    ASSERT_TRUE(server.waitForOutput("POST /api/v1/authenticate 200", std::chrono::seconds(60)))
        << programOutput(output) << fileText(server.output());
}

// A store computer for a new device of QA: the run command's store bus (a system bus of its own
// with a battery on mains power) carrying as well a Bluetooth adapter (BlueZ) through which the
// test plays the planogram tablet, the content server program serving `served`, and the program
// started on them.
struct StoreComputer {
    testsupport::TempFolder folder{"vitrane-road"};
    StoreBus bus;
    std::unique_ptr<contentserver_tests::ServerProgram> server;
    fs::path home = folder.path() / "home";
    fs::path output = home / "output.txt";
    pid_t program = -1;
    XConnection x;
    std::unique_ptr<testsupport::gtk::AtspiReader> reader;
    std::optional<Window> settings;

    StoreComputer() = default;
    StoreComputer(const StoreComputer&) = delete;
    StoreComputer& operator=(const StoreComputer&) = delete;
    ~StoreComputer()
    {
        if (program > 0)
            stopProgram(program);
    }
};

// The example package as the store computer's server serves it, idle 20 seconds after the last
// input (a swap waits for the device to be idle); empty when it cannot be made.
fs::path servedExample(const StoreComputer& computer)
{
    const auto served = computer.folder.path() / "served" / "Example.qvpkg";
    fs::create_directories(served.parent_path());
    fs::copy(VITRANE_EXAMPLE_PACKAGE, served, fs::copy_options::recursive);
    return shortenAppTimeout(served, 20) ? served : fs::path();
}

// Starts the server with these arguments and the program, and signs staff on in the program's
// window; ends with the administration window open.
void startStoreComputer(StoreComputer& computer, const fs::path& served, std::vector<std::string> serverArguments)
{
    ASSERT_NO_FATAL_FAILURE(startStoreBus(computer.bus, computer.folder.path()));
    serverArguments.insert(serverArguments.begin(), {"--package", served.string()});
    computer.server = std::make_unique<contentserver_tests::ServerProgram>(
        VITRANE_CONTENTSERVER_PATH, computer.folder.path() / "server", serverArguments);
    auto& server = *computer.server;
    const auto resources = resourcesNamingServer(computer.folder.path() / "resources", server, std::nullopt);
    // The configuration a new device starts with asks for a content check every 20 seconds (the
    // server's asks the same, once fetched); the first check comes one to four minutes after the start.
    {
        const auto plist = resources / "VitraneApp_Resources" / "Configuration.plist";
        std::string text = fileText(plist);
        const std::string shipped = "<key>verifyContentTimerInterval</key>\n\t<integer>300</integer>";
        ASSERT_NE(text.find(shipped), std::string::npos) << text;
        text.replace(
            text.find(shipped), shipped.size(), "<key>verifyContentTimerInterval</key>\n\t<integer>20</integer>");
        std::ofstream(plist, std::ios::binary | std::ios::trunc) << text;
    }
    fs::create_directories(computer.home);
    computer.program = startProgram(computer.home, computer.output, {"-selectedEnvironment", "QA"},
        {{"VITRANE_APP_RESOURCES", resources.string()}, {"VITRANE_DEPLOYMENT_DIR", server.deployment().string()},
            {"DBUS_SYSTEM_BUS_ADDRESS", computer.bus.address}});
    ASSERT_GT(computer.program, 0);
    ASSERT_TRUE(computer.x.display());
    ASSERT_NO_FATAL_FAILURE(signOnInTheWindow(computer.x, computer.program, computer.output, server));
    const auto openedBy = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(computer.settings = computer.x.windowOf(computer.program, "Settings"))
        && std::chrono::steady_clock::now() < openedBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(computer.settings) << "the administration window did not open\n" << programOutput(computer.output);
    computer.reader = testsupport::gtk::AtspiReader::connect();
    ASSERT_TRUE(computer.reader) << "no accessibility bus in this session";
}

// In the administration window's content tab: the server's region and store (one of each, chosen
// already), a planogram sync with the tablet beaming its planogram, and Install on the product
// details.
void syncThePlanogramAndInstall(StoreComputer& computer)
{
    auto& reader = *computer.reader;
    const pid_t program = computer.program;
    auto tree = readProgramUntil(
        reader, program,
        [](const testsupport::gtk::AtspiNode& node) { return node.find("button", "Content") != nullptr; },
        std::chrono::seconds(60));
    ASSERT_TRUE(tree && tree->find("button", "Content"));
    ASSERT_TRUE(reader.doAction(*tree->find("button", "Content"), "element.press"));
    tree = readProgramUntil(
        reader, program,
        [](const testsupport::gtk::AtspiNode& node) {
            // The region's stores come a moment after the region.
            return hasNamed(node, "combo box", "Region") && hasNamed(node, "combo box", "Store, R001")
                && node.find("button", "Sync…");
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(tree);
    ASSERT_TRUE(hasNamed(*tree, "combo box", "Region, Canada")) << tree->outline();
    ASSERT_TRUE(hasNamed(*tree, "combo box", "Store, R001 Vitrane Demo Store")) << tree->outline();
    const auto* sync = tree->find("button", "Sync…");
    ASSERT_TRUE(sync) << tree->outline();
    ASSERT_TRUE(reader.doAction(*sync, "element.press"));
    // The sheet listens for the tablet; the tablet beams its planogram when it comes near.
    tree = readProgramUntil(
        reader, program,
        [&](const testsupport::gtk::AtspiNode& node) {
            computer.bus.bluetooth->advertise(-30);
            return node.find("button", "Next") != nullptr;
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(tree && tree->find("button", "Next"))
        << (tree ? tree->outline() : "") << programOutput(computer.output);
    EXPECT_TRUE(computer.server->waitForOutput("GET /api/v1/planogram/sync 200"))
        << fileText(computer.server->output());
    ASSERT_TRUE(reader.doAction(*tree->find("button", "Next"), "element.press"));
    tree = readProgramUntil(
        reader, program,
        [&](const testsupport::gtk::AtspiNode& node) { return node.find("button", "Install") != nullptr; },
        std::chrono::seconds(60));
    ASSERT_TRUE(tree && tree->find("button", "Install")) << (tree ? tree->outline() : "");
    EXPECT_TRUE(hasNamed(*tree, "label", "PLANO-1")) << tree->outline();
    ASSERT_TRUE(reader.doAction(*tree->find("button", "Install"), "element.press"));
    // Staff stay at the device while it installs.
    resetDisplayIdleTime();
}

} // namespace

// The main road of a new device in a store, as staff and a shopper meet it: staff sign on in the
// program's window; in the administration window they choose the region and the store, and sync
// the planogram that the planogram tablet beams over Bluetooth; the device registers, downloads
// and installs its package and shows the landing page. An update published on the server is
// swapped in at the next content check; when the store's closing time passes, the screen goes dark.
TEST(ProgramRoad, StaffSetUpANewDeviceThatShowsItsPackageTakesAnUpdateAndGoesDarkAtClosingTime)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    StoreComputer computer;
    // The example package, served with a short idle time-out.
    const auto served = servedExample(computer);
    ASSERT_FALSE(served.empty());
    // Log uploads every ten seconds, refused at first. The store's hours are reckoned where it is
    // now about noon, so that a closing time minutes ago falls on the same day at any hour.
    const auto zone = noonZone();
    ASSERT_NO_FATAL_FAILURE(startStoreComputer(computer, served,
        {"--check-interval", "20", "--upload-interval", "10", "--fail", "upload", "--timezone", zone.name()}));
    // Signed on, authorised, configured, and waiting for staff in the administration window.
    for (const char* line : {"Keyloom login success for ", "Device shared secret saved to disk",
             "starting task: fetchConfigurationTask", "starting task: showAdminUITask"})
        EXPECT_TRUE(waitForOutput(computer.output, line, std::chrono::seconds(30))) << line << "\n"
                                                                                    << programOutput(computer.output);
    ASSERT_NO_FATAL_FAILURE(syncThePlanogramAndInstall(computer));
    const auto& folder = computer.folder;
    auto& server = *computer.server;
    auto& x = computer.x;
    auto& reader = computer.reader;
    const auto& home = computer.home;
    const auto& output = computer.output;
    const pid_t program = computer.program;
    const auto settings = computer.settings;
    std::optional<testsupport::gtk::AtspiNode> tree;
    ASSERT_TRUE(waitForOutput(output, "Register device success", std::chrono::seconds(120))) << programOutput(output);
    ASSERT_TRUE(waitForOutput(output, "First frame of page Home at ", std::chrono::seconds(120)))
        << programOutput(output);
    for (const char* line : {"POST /api/v1/device/register 200", "GET /cdn/v1/Example.zip 200"})
        EXPECT_TRUE(server.waitForOutput(line)) << line << "\n" << fileText(server.output());
    EXPECT_TRUE(waitForOutput(output, "CDN hashes match for: Example.zip", std::chrono::seconds(10)));
    EXPECT_TRUE(waitForOutput(output, "Completed sequence registration", std::chrono::seconds(60)));

    // Staff close the administration window: the landing page shows, as the page asks.
    resetDisplayIdleTime();
    x.close(*settings);
    const auto closedBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (x.windowOf(program, "Settings") && std::chrono::steady_clock::now() < closedBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_FALSE(x.windowOf(program, "Settings")) << "the administration window stays";
    const auto landing = x.windowOf(program, landingWindowTitle);
    ASSERT_TRUE(landing);
    const auto installed = home / "Documents/PLNPersistentData/packages/Example.qvpkg";
    ASSERT_TRUE(fs::exists(installed / "manifest.json"));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x.display(), *landing, &attributes));
    const platform::ui::Size size{static_cast<double>(attributes.width), static_cast<double>(attributes.height)};
    Capture landingShown;
    {
        // The package as the server serves it, rendered here.
        HeadlessPage page(copyExampleAsBuilderPreview(folder.path() / "expected"), size);
        ASSERT_TRUE(page.ready());
        landingShown = settledCapture(x, *landing, std::chrono::seconds(30));
        keepPicture(landingShown, "RoadLanding");
        EXPECT_EQ(differences(landingShown, page), std::vector<std::string>{}) << "not the installed landing page";
    }

    // A log upload the server refused stays on the device; once the server takes uploads again,
    // the next content check sends it again.
    const std::regex refusedUpload(R"(POST (/zuul)?/api/v1/logs/[a-z-]+ 500)");
    const auto refusedBy = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!std::regex_search(fileText(server.output()), refusedUpload) && std::chrono::steady_clock::now() < refusedBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(std::regex_search(fileText(server.output()), refusedUpload)) << fileText(server.output());
    // The archives the server refused ("Upload log fail for"): kept and named for the next try. An
    // archive made before the device had its identity stays too, but is not tried again.
    ASSERT_TRUE(waitForOutput(output, "Upload log fail for ", std::chrono::seconds(60))) << programOutput(output);
    const auto flushed = home / "Documents/PLNPersistentData/logs/flushed";
    std::vector<fs::path> kept;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(flushed, error))
        if (entry.path().extension() == ".zip"
            && programOutput(output).find("Upload log fail for " + entry.path().string()) != std::string::npos)
            kept.push_back(entry.path());
    ASSERT_FALSE(kept.empty()) << "a refused archive is kept for the next try\n" << programOutput(output);
    server.command("fail none");
    ASSERT_TRUE(server.waitForOutput("failing on purpose: none"));

    // An update of the package, published on the server: Home's title changed.
    const auto update = folder.path() / "update" / "Example.qvpkg";
    fs::create_directories(update.parent_path());
    fs::copy(served, update, fs::copy_options::recursive);
    {
        const auto file = update / "content_data" / "en_CA.json";
        std::string text = fileText(file);
        const std::string before = "\"value\" : \"Evening Light\"", after = "\"value\" : \"Morning Light\"";
        ASSERT_NE(text.find(before), std::string::npos);
        for (auto at = text.find(before); at != std::string::npos; at = text.find(before, at))
            text.replace(at, before.size(), after);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    server.command("publish " + update.string());
    ASSERT_TRUE(server.waitForOutput("published ")) << fileText(server.output());
    // The next content check finds it; it is downloaded and swapped in, and the landing page shows
    // the new title.
    ASSERT_TRUE(server.waitForOutput("GET /api/v1/device/status 200", std::chrono::seconds(300)))
        << programOutput(output) << fileText(server.output());
    ASSERT_TRUE(server.waitForOutput("GET /cdn/v2/Example.zip 200", std::chrono::seconds(120)))
        << programOutput(output) << fileText(server.output());
    EXPECT_TRUE(waitForOutput(output, "Pending updates delayed for", std::chrono::seconds(60)))
        << programOutput(output);
    // The check sent the kept archives again, and the server took them: the program names each
    // archive taken ("Upload success for <archive>") once it has removed it. The deadline is a
    // safety net only.
    EXPECT_TRUE(waitForOutput(output, "Retry uploading log files for analytics", std::chrono::seconds(10)))
        << programOutput(output);
    const auto taken = [&](const fs::path& file) {
        const std::string text = programOutput(output), line = "Upload success for ";
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
            if (text.substr(at, text.find('\n', at) - at).find(file.filename().string()) != std::string::npos)
                return true;
        return false;
    };
    const auto sentBy = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!std::ranges::all_of(kept, taken) && std::chrono::steady_clock::now() < sentBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const auto& file : kept) {
        EXPECT_TRUE(taken(file)) << file << " was not sent again\n" << programOutput(output);
        EXPECT_FALSE(fs::exists(file)) << file << " was kept after it was taken";
    }
    // It is swapped in when the device next goes idle: a shopper comes by and leaves.
    const auto opened = occurrences(programOutput(output), "Opening document for package");
    if (const auto saver = x.windowOf(program, "Screensaver"))
        x.click(*saver, {200, 200});
    else
        resetDisplayIdleTime();
    ASSERT_TRUE(waitForOutput(output, "Start flipping package", std::chrono::seconds(90))) << programOutput(output);
    const auto reopenedBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (occurrences(programOutput(output), "Opening document for package") == opened
        && std::chrono::steady_clock::now() < reopenedBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The next shopper meets the new title, read as a screen reader reads it and drawn as the
    // updated page asks.
    if (const auto saver = x.windowOf(program, "Screensaver"))
        x.click(*saver, {200, 200});
    resetDisplayIdleTime();
    tree = readProgramUntil(
        *reader, program,
        [](const testsupport::gtk::AtspiNode& node) { return hasNamed(node, "label", "Morning Light"); },
        std::chrono::seconds(30));
    ASSERT_TRUE(tree && hasNamed(*tree, "label", "Morning Light")) << (tree ? tree->outline() : "");
    EXPECT_FALSE(hasNamed(*tree, "label", "Evening Light")) << tree->outline();
    {
        const auto previews = folder.path() / "updated" / "Documents/BuilderPreviews";
        fs::create_directories(previews);
        const auto expected = previews / (exampleIdentifier + ".qvpkg");
        fs::copy(update, expected, fs::copy_options::recursive);
        fs::copy_file(
            fs::path(VITRANE_EXAMPLE_PACKAGE).replace_extension(".rtps"), previews / (exampleIdentifier + ".rtps"));
        resetDisplayIdleTime();
        HeadlessPage page(expected, size);
        ASSERT_TRUE(page.ready());
        const auto window = x.windowOf(program, landingWindowTitle);
        ASSERT_TRUE(window);
        const auto title = page.host->frame("title");
        ASSERT_TRUE(title);
        const Capture shown = settledCapture(x, *window, std::chrono::seconds(10));
        keepPicture(shown, "RoadUpdated");
        EXPECT_EQ(differences(shown, page), std::vector<std::string>{}) << "not the updated landing page";
        EXPECT_TRUE(changedWithin(landingShown, shown, *title)) << "the title is drawn as before";
    }

    // The store closes five minutes ago: at the next content check the device learns its new hours
    // and the screen goes dark.
    const auto closeAt = zone.clockIn(-5);
    const auto hoursFetched = occurrences(fileText(server.output()), "GET /api/v1/device/update/store/hours 200");
    server.command("close-at " + closeAt);
    ASSERT_TRUE(server.waitForOutput("the store closes at " + closeAt)) << fileText(server.output());
    const auto fetchedBy = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (occurrences(fileText(server.output()), "GET /api/v1/device/update/store/hours 200") == hoursFetched
        && std::chrono::steady_clock::now() < fetchedBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_GT(occurrences(fileText(server.output()), "GET /api/v1/device/update/store/hours 200"), hoursFetched)
        << fileText(server.output());
    EXPECT_TRUE(waitForOutput(output, "beginBlackoutMode", std::chrono::seconds(60))) << programOutput(output);
    // A black cover over the whole screen, above the landing page.
    std::optional<Window> cover;
    const auto coveredBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(cover = x.windowOf(program, "Overlay")) && std::chrono::steady_clock::now() < coveredBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(cover) << "no blackout cover";
    // The program's last lines, for a failure's message.
    const auto lastLines = [&] {
        const auto text = programOutput(output);
        return text.substr(text.size() - std::min<std::size_t>(text.size(), 8000));
    };
    const auto dark = [&](const char* picture) {
        const Capture screen = settledCapture(x, DefaultRootWindow(x.display()), std::chrono::seconds(10));
        ASSERT_FALSE(screen.empty()) << "the screen did not settle: "
                                     << keepPicture(x.capture(DefaultRootWindow(x.display())),
                                            std::string(picture) + "-unsettled")
                                     << "; its windows:\n"
                                     << x.shownWindows() << lastLines();
        keepPicture(screen, picture);
        std::size_t lit = 0;
        for (int y = 0; y < screen.height; y += 16)
            for (int x = 0; x < screen.width; x += 16)
                if (!testsupport::ui::sameColor(screen.pixel(x, y), Color(0, 0, 0, 1), 0.02))
                    ++lit;
        EXPECT_EQ(lit, 0u) << "the screen is not dark; its windows:\n" << x.shownWindows();
    };
    ASSERT_NO_FATAL_FAILURE(dark("RoadBlackout"));

    // Blackout holds until opening time: the device idles on, a shopper taps the black screen,
    // the device idles again and the next content check comes, and the display state is still
    // blackout (a screensaver without a clip would be black too).
    const std::string blackoutBegan = "didSet displayState to blackout";
    ASSERT_TRUE(waitForOutput(output, blackoutBegan, std::chrono::seconds(10))) << programOutput(output);
    // What the program logged since blackout began.
    const auto sinceBlackout = [&] {
        const auto text = programOutput(output);
        const auto at = text.rfind(blackoutBegan);
        return at == std::string::npos ? std::string() : text.substr(at + blackoutBegan.size());
    };
    const auto waitForMore = [&](const char* line, std::size_t than, std::chrono::seconds deadline) {
        const auto by = std::chrono::steady_clock::now() + deadline;
        while (occurrences(sinceBlackout(), line) <= than && std::chrono::steady_clock::now() < by)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return occurrences(sinceBlackout(), line) > than;
    };
    const char* idleStarted = "idleStarted. ";
    EXPECT_TRUE(waitForMore(idleStarted, 0, std::chrono::seconds(90))) << sinceBlackout();
    const char* inUse = "Device is now considered in use.";
    const auto uses = occurrences(sinceBlackout(), inUse);
    x.click(*cover, {200, 200});
    EXPECT_TRUE(waitForMore(inUse, uses, std::chrono::seconds(30))) << "the tap was not seen\n" << sinceBlackout();
    const auto checks = occurrences(fileText(server.output()), "GET /api/v1/device/status 200");
    EXPECT_TRUE(waitForMore(idleStarted, occurrences(sinceBlackout(), idleStarted), std::chrono::seconds(90)))
        << sinceBlackout();
    const auto checkedBy = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (occurrences(fileText(server.output()), "GET /api/v1/device/status 200") == checks
        && std::chrono::steady_clock::now() < checkedBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GT(occurrences(fileText(server.output()), "GET /api/v1/device/status 200"), checks);
    const auto after = sinceBlackout();
    for (const char* line : {"didSet displayState to ", "showScreenSaver", "showLandingContent", "beginNormalMode"})
        EXPECT_EQ(after.find(line), std::string::npos) << line << " after blackout began\n" << after;
    EXPECT_TRUE(x.windowOf(program, "Overlay")) << "the blackout cover is gone";
    ASSERT_NO_FATAL_FAILURE(dark("RoadBlackoutHeld"));
}

// What staff meet when the server lets the new device down: a refused registration, a package
// whose digest is wrong and a server that goes away in the middle of the download each install
// nothing, and the device keeps the secret it authorised with; the sheet keeps its Cancel button and
// says that the download failed.
// After a refused registration, once the server takes registrations again, staff sync again and
// the package installs.
TEST(ProgramRoad, ARefusedRegistrationAWrongDigestOrAVanishedDownloadInstallNothing)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    struct Case {
        const char* fault;
        const char* serverLine;
        const char* logLine;
    };
    const std::vector<Case> cases{
        {"registration", "POST /api/v1/device/register 500", "register error: "},
        {"digest", "GET /cdn/v1/Example.zip 200", "CDN hash mismatch for: Example.zip"},
        {"download", "GET /cdn/v1/Example.zip 200", "result = failure("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        StoreComputer computer;
        ASSERT_NO_FATAL_FAILURE(startStoreComputer(computer, VITRANE_EXAMPLE_PACKAGE, {"--fail", c.fault}));
        ASSERT_NO_FATAL_FAILURE(syncThePlanogramAndInstall(computer));
        auto& server = *computer.server;
        EXPECT_TRUE(server.waitForOutput(c.serverLine, std::chrono::seconds(60))) << fileText(server.output());
        ASSERT_TRUE(waitForOutput(computer.output, c.logLine, std::chrono::seconds(120)))
            << programOutput(computer.output);
        // Nothing installed or staged, nothing shown; the secret stays.
        const auto packages = computer.home / "Documents/PLNPersistentData/packages";
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_FALSE(fs::exists(packages / "Example.qvpkg"));
        EXPECT_FALSE(fs::exists(computer.home / "Documents/PLNPersistentData/packages-staging"));
        EXPECT_TRUE(fs::exists(packages / ".shared-secret.txt"));
        EXPECT_EQ(programOutput(computer.output).find("First frame of page"), std::string::npos);
        auto tree = readProgramUntil(
            *computer.reader, computer.program,
            [](const testsupport::gtk::AtspiNode& node) { return node.find("button", "Cancel") != nullptr; },
            std::chrono::seconds(30));
        ASSERT_TRUE(tree && tree->find("button", "Cancel")) << (tree ? tree->outline() : "");
        // Beside its indicator and its Cancel the sheet says, in red, that the download failed and
        // that Cancel starts over.
        const Color failureRed(1, 0.231, 0.188, 1);
        Capture sheet;
        int red = 0;
        const auto saidBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (red < 100 && std::chrono::steady_clock::now() < saidBy) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            sheet = computer.x.capture(*computer.settings);
            red = sheet.empty()
                ? 0
                : pixelsLike(sheet, Rect{0, 0, double(sheet.width), double(sheet.height)}, failureRed, 0.1);
        }
        EXPECT_GE(red, 100) << "the sheet does not say that the download failed: "
                            << keepPicture(sheet, std::string("RoadFailedDownload-") + c.fault);
        if (std::string(c.fault) != "registration")
            continue;
        // The server takes registrations again; staff cancel the sheet and sync again.
        server.command("fail none");
        ASSERT_TRUE(server.waitForOutput("failing on purpose: none")) << fileText(server.output());
        ASSERT_TRUE(computer.reader->doAction(*tree->find("button", "Cancel"), "element.press"));
        ASSERT_NO_FATAL_FAILURE(syncThePlanogramAndInstall(computer));
        EXPECT_TRUE(waitForOutput(computer.output, "Register device success", std::chrono::seconds(120)))
            << programOutput(computer.output);
        EXPECT_TRUE(waitForOutput(computer.output, "First frame of page Home at ", std::chrono::seconds(120)))
            << programOutput(computer.output);
        EXPECT_TRUE(fs::exists(packages / "Example.qvpkg" / "manifest.json"));
    }
}

namespace {

// The package folder copied with Home's title changed; false when the title is not found.
bool copyRetitled(const fs::path& package, const fs::path& copy, const std::string& from, const std::string& to)
{
    fs::create_directories(copy.parent_path());
    fs::copy(package, copy, fs::copy_options::recursive);
    const auto file = copy / "content_data" / "en_CA.json";
    std::string text = fileText(file);
    const std::string before = "\"value\" : \"" + from + "\"", after = "\"value\" : \"" + to + "\"";
    if (text.find(before) == std::string::npos)
        return false;
    for (auto at = text.find(before); at != std::string::npos; at = text.find(before, at + after.size()))
        text.replace(at, before.size(), after);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return true;
}

// The landing page's title as the next shopper meets it (a tap on the screensaver, if it shows),
// read as a screen reader reads it: `shown`, and not `hidden`.
void expectTitle(StoreComputer& computer, const std::string& shown, const std::string& hidden)
{
    if (const auto saver = computer.x.windowOf(computer.program, "Screensaver"))
        computer.x.click(*saver, {200, 200});
    resetDisplayIdleTime();
    const auto tree = readProgramUntil(
        *computer.reader, computer.program,
        [&](const testsupport::gtk::AtspiNode& node) { return hasNamed(node, "label", shown); },
        std::chrono::seconds(30));
    ASSERT_TRUE(tree && hasNamed(*tree, "label", shown)) << (tree ? tree->outline() : "");
    EXPECT_FALSE(hasNamed(*tree, "label", hidden)) << tree->outline();
}

// Staff sync the planogram and install; once the device shows its package and has registered, they
// close the administration window.
void installAndCloseTheAdministrationWindow(StoreComputer& computer)
{
    ASSERT_NO_FATAL_FAILURE(syncThePlanogramAndInstall(computer));
    const auto& output = computer.output;
    ASSERT_TRUE(waitForOutput(output, "First frame of page Home at ", std::chrono::seconds(240)))
        << programOutput(output);
    ASSERT_TRUE(waitForOutput(output, "Completed sequence registration", std::chrono::seconds(60)));
    resetDisplayIdleTime();
    computer.x.close(*computer.settings);
    const auto closedBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (computer.x.windowOf(computer.program, "Settings") && std::chrono::steady_clock::now() < closedBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_FALSE(computer.x.windowOf(computer.program, "Settings")) << "the administration window stays";
}

} // namespace

// An update the server lets down on a device that shows its package: the update's digest is wrong,
// or the server goes away in the middle of its download. The device keeps its package and goes on
// showing it, every content check tries the update again, and once the server is mended the update
// is installed and shown.
TEST(ProgramRoad, AnUpdateWithAWrongDigestOrAVanishedDownloadKeepsThePackageShownUntilTheServerIsMended)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    StoreComputer computer;
    const auto served = servedExample(computer);
    ASSERT_FALSE(served.empty());
    ASSERT_NO_FATAL_FAILURE(startStoreComputer(computer, served, {"--check-interval", "20"}));
    ASSERT_NO_FATAL_FAILURE(installAndCloseTheAdministrationWindow(computer));
    auto& server = *computer.server;
    const auto& output = computer.output;
    const auto data = computer.home / "Documents/PLNPersistentData";
    const auto installedTitles = data / "packages/Example.qvpkg/content_data/en_CA.json";
    ASSERT_NE(fileText(installedTitles).find("\"Evening Light\""), std::string::npos);

    struct Case {
        const char* fault;
        const char* title; // the update's
    };
    const std::vector<Case> cases{{"digest", "Morning Light"}, {"download", "Noon Light"}};
    std::string shown = "Evening Light";
    int version = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ++version;
        const auto mended = occurrences(fileText(server.output()), "failing on purpose: none");
        server.command(std::string("fail ") + c.fault);
        ASSERT_TRUE(server.waitForOutput(std::string("failing on purpose: ") + c.fault));
        const auto update = computer.folder.path() / ("update-" + std::to_string(version)) / "Example.qvpkg";
        ASSERT_TRUE(copyRetitled(served, update, "Evening Light", c.title));
        server.command("publish " + update.string());
        ASSERT_TRUE(server.waitForOutput("published PKG-" + std::to_string(version))) << fileText(server.output());

        // A content check finds the update and fails to fetch it, and the next check tries again.
        const std::string failed = "Package update for package-" + std::to_string(version) + " failed: ";
        const auto triedBy = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (occurrences(programOutput(output), failed) < 2 && std::chrono::steady_clock::now() < triedBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_GE(occurrences(programOutput(output), failed), 2u) << programOutput(output) << fileText(server.output());
        EXPECT_GE(occurrences(fileText(server.output()), "GET /cdn/v" + std::to_string(version) + "/Example.zip"), 2u)
            << fileText(server.output());
        // Nothing staged; the installed package is the one before, and it shows.
        EXPECT_FALSE(fs::exists(data / "packages-staging"));
        EXPECT_NE(fileText(installedTitles).find("\"" + shown + "\""), std::string::npos);
        ASSERT_NO_FATAL_FAILURE(expectTitle(computer, shown, c.title));

        // The server is mended: the next check fetches the update, which is swapped in when the
        // device is next idle, and the next shopper meets it.
        server.command("fail none");
        const auto mendedBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (occurrences(fileText(server.output()), "failing on purpose: none") == mended
            && std::chrono::steady_clock::now() < mendedBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto installedBy = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (fileText(installedTitles).find(c.title) == std::string::npos
            && std::chrono::steady_clock::now() < installedBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_NE(fileText(installedTitles).find(c.title), std::string::npos) << programOutput(output);
        ASSERT_NO_FATAL_FAILURE(expectTitle(computer, c.title, shown));
        shown = c.title;
    }
}

namespace {

// How many lines of white text lie in `area` of the capture: runs of rows holding white pixels.
int whiteTextLines(const Capture& shot, const Rect& area)
{
    int lines = 0;
    bool inLine = false;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
        const bool ink
            = pixelsLike(shot, Rect{area.minX(), static_cast<double>(y), area.width(), 1}, Color::white(), 0.2) > 0;
        lines += ink && !inLine ? 1 : 0;
        inLine = ink;
    }
    return lines;
}

// A picture of one colour, as a PNG file.
bool writeColourPicture(const fs::path& file, double red, double green, double blue)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 320, 180);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, red, green, blue);
    cairo_paint(cr);
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// The package folder copy's hero picture named by this address instead of the package's file.
bool nameHeroByAddress(const fs::path& package, const std::string& address)
{
    const auto file = package / "content_data" / "en_CA.json";
    const std::regex hero(R"re("type" : "public\.image",(\s*)"value" : "hero\.png")re");
    const auto text = fileText(file);
    if (!std::regex_search(text, hero))
        return false;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << std::regex_replace(text, hero, "\"type\" : \"public.image-url\",$1\"value\" : \"" + address + "\"");
    return true;
}

} // namespace

// The example's web site as the landing page, a page of the package's own that hears the
// application: everything the application tells it from the moment it shows, while its document
// still loads too (its appearance and the accessibility settings), is listed under "What the
// application told this page:", and no evaluation finds the page without its bridge. The
// screensaver closes the page's window and its web view: the landing page that loads again beneath
// it is a new page, which lists its own appearance; a tap ends the screensaver, and the page lists
// that too.
TEST(ProgramWindow, TheExamplesWebPageListsWhatTheApplicationToldItFromItsAppearanceOn)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    testsupport::TempFolder home("vitrane-window");
    const std::string webPage = "8876A0B3-0B75-43B0-93ED-DEA0BC38D6A1";
    const auto package = copyExampleLandingOn(home.path(), webPage);
    ASSERT_TRUE(shortenAppTimeout(package, 30));
    const auto output = home.path() / "output.txt";
    const pid_t program = startProgram(home.path(), output, builderPreviewArguments(package));
    ASSERT_GT(program, 0);
    const StopAtEnd ending{program};
    ASSERT_NO_FATAL_FAILURE(installClipOnceThePreviewShows(home.path(), output, "Web"));
    resetDisplayIdleTime();
    XConnection x;
    ASSERT_TRUE(x.display());
    const auto first = x.windowOf(program, landingWindowTitle);
    ASSERT_TRUE(first);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x.display(), *first, &attributes));
    HeadlessPage page(package, {static_cast<double>(attributes.width), static_cast<double>(attributes.height)});
    ASSERT_TRUE(page.ready());
    const auto site = page.host->frame("welcomeSite");
    ASSERT_TRUE(site) << testsupport::ui::framesById(*page.host);
    // The site's white lines, right of the Home button: its two paragraphs, then one per event
    // listed.
    const Rect texts{site->minX() + 100, site->minY(), site->width() - 100, site->height()};
    const int paragraphs = 2;
    const Color navy = Color::rgba8(27, 42, 78);
    const auto loaded = [&](const Capture& shot) {
        return pixelsLike(shot, *site, navy, 0.03) > static_cast<int>(site->width() * site->height() / 2);
    };
    // Shown, the page lists what its view sent as it showed: its appearance ("lifecycleEvent:
    // viewDidAppear") and the accessibility settings three times (for the screen reader's and
    // reduced motion's first values and for the appearance).
    const auto appeared
        = [&](const Capture& shot) { return loaded(shot) && whiteTextLines(shot, texts) >= paragraphs + 4; };
    const auto bridgeMissed = "Can't find variable: SignKit";
    const auto toldFirst = captureUntil(x, *first, *site, appeared, std::chrono::seconds(60));
    keepPicture(x.capture(*first), "WebToldAtItsAppearance");
    ASSERT_FALSE(toldFirst.empty()) << "the page does not list its appearance\n" << programOutput(output);
    EXPECT_NE(
        programOutput(output).find(R"(SignKit.trigger({"action":"lifecycleEvent","params":{"event":"viewDidAppear")"),
        std::string::npos)
        << programOutput(output);
    EXPECT_EQ(programOutput(output).find(bridgeMissed), std::string::npos) << programOutput(output);

    // Idle: the screensaver shows, and the landing window opens again beneath it with the page
    // loaded afresh.
    ASSERT_TRUE(waitForOutput(output, "showScreenSaver", std::chrono::seconds(90))) << programOutput(output);
    const auto landing = otherWindowOf(x, program, landingWindowTitle, *first, std::chrono::seconds(60));
    ASSERT_TRUE(landing) << "the landing window did not come back\n" << programOutput(output);
    ASSERT_FALSE(captureUntil(x, *landing, *site, loaded, std::chrono::seconds(60)).empty())
        << "the web site did not show again";
    const auto saver = x.windowOf(program, "Screensaver");
    ASSERT_TRUE(saver) << programOutput(output);
    const auto before = captureUntil(x, *landing, *site, appeared, std::chrono::seconds(60));
    keepPicture(x.capture(*landing), "WebBeforeTheTap");
    ASSERT_FALSE(before.empty()) << "the page beneath the screensaver does not list its appearance\n"
                                 << programOutput(output);
    const int listedBefore = whiteTextLines(before, texts);

    // A tap ends the screensaver: the page lists what the application told it of that, well before
    // the next time-out.
    const auto marked = programOutput(output).size();
    resetDisplayIdleTime();
    x.click(*saver, {200, 200});
    // The window the screensaver covered shows stale parts until it is drawn whole again: each
    // look that is not the page asks for that.
    const auto told = captureUntil(
        x, *landing, *site,
        [&](const Capture& shot) {
            if (loaded(shot) && whiteTextLines(shot, texts) > listedBefore)
                return true;
            XClearArea(x.display(), *landing, 0, 0, 0, 0, True);
            XFlush(x.display());
            return false;
        },
        std::chrono::seconds(15));
    keepPicture(x.capture(*landing), "WebToldAfterTheScreensaver");
    EXPECT_FALSE(told.empty()) << "the page's list stays empty\n" << programOutput(output);
    const std::string text = programOutput(output).substr(marked);
    EXPECT_NE(text.find(R"(SignKit.trigger({"action":"lifecycleEvent","params":{"event":"didDismissScreensaver"}}))"),
        std::string::npos)
        << text;
    EXPECT_EQ(programOutput(output).find(bridgeMissed), std::string::npos) << programOutput(output);
}

// Three updates of the package swapped in one after the other, each when the device is next idle:
// after each swap the landing page shows every text of the update (its title, the blurb and the
// buttons' labels), never content of a locale the device does not show. The last update names its
// hero picture by an address on the road's server, which the program downloads over TLS trusting
// the deployment's roots, as its other downloads do, and shows once it has arrived.
TEST(ProgramRoad, ThreeUpdatesSwappedInARowEachShowTheirTextsAndAPictureByAddressIsDownloadedFromTheServerAndShown)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    StoreComputer computer;
    const auto served = servedExample(computer);
    ASSERT_FALSE(served.empty());
    const auto picture = computer.folder.path() / "picture.png";
    ASSERT_TRUE(writeColourPicture(picture, 1, 0, 1));
    ASSERT_NO_FATAL_FAILURE(
        startStoreComputer(computer, served, {"--check-interval", "20", "--picture", picture.string()}));
    ASSERT_NO_FATAL_FAILURE(installAndCloseTheAdministrationWindow(computer));
    auto& server = *computer.server;
    const auto& output = computer.output;
    const auto installedTitles
        = computer.home / "Documents/PLNPersistentData/packages/Example.qvpkg/content_data/en_CA.json";
    const std::string address = server.baseURL() + "/media/picture.png";

    std::string shown = "Evening Light";
    int version = 1;
    for (const char* title : {"Morning Light", "Noon Light", "Night Light"}) {
        SCOPED_TRACE(title);
        ++version;
        const auto update = computer.folder.path() / ("update-" + std::to_string(version)) / "Example.qvpkg";
        ASSERT_TRUE(copyRetitled(served, update, "Evening Light", title));
        const bool last = std::string(title) == "Night Light";
        if (last)
            ASSERT_TRUE(nameHeroByAddress(update, address));
        const auto swaps = occurrences(programOutput(output), "Start flipping package");
        server.command("publish " + update.string());
        ASSERT_TRUE(server.waitForOutput("published PKG-" + std::to_string(version))) << fileText(server.output());
        // Fetched at a content check, staged, and swapped in when the device is next idle.
        const auto swappedBy = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while ((fileText(installedTitles).find(title) == std::string::npos
                   || occurrences(programOutput(output), "Start flipping package") == swaps)
            && std::chrono::steady_clock::now() < swappedBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_NE(fileText(installedTitles).find(title), std::string::npos) << programOutput(output);
        ASSERT_NO_FATAL_FAILURE(expectTitle(computer, title, shown));
        const auto tree = readProgramUntil(
            *computer.reader, computer.program,
            [&](const testsupport::gtk::AtspiNode& node) { return hasNamed(node, "label", title); },
            std::chrono::seconds(30));
        ASSERT_TRUE(tree);
        for (const char* text : {"A small sample package: pages of view nodes"})
            EXPECT_TRUE(hasNamed(*tree, "label", text)) << text << "\n" << tree->outline();
        for (const char* button : {"Show the details", "Français"})
            EXPECT_TRUE(tree->find("button", button)) << button << "\n" << tree->outline();
        EXPECT_EQ(occurrences(programOutput(output), "Content data requested for locale en_US"), 0u)
            << programOutput(output);
        shown = title;
    }

    // The hero picture by address: downloaded from the server, verified against the deployment's
    // roots, and kept in the package's assets whole.
    ASSERT_TRUE(server.waitForOutput("GET /media/picture.png 200", std::chrono::seconds(60)))
        << fileText(server.output()) << programOutput(output);
    const auto assets = computer.home / "Documents/PLNPersistentData/packages/Example.qvpkg/assets";
    const auto bytes = fileText(picture);
    const auto kept = [&] {
        std::error_code error;
        for (fs::recursive_directory_iterator at(assets, error), end; !error && at != end; at.increment(error))
            if (at->is_regular_file() && fileText(at->path()) == bytes)
                return true;
        return false;
    };
    const auto keptBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!kept() && std::chrono::steady_clock::now() < keptBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(kept()) << "the picture is not in " << assets << "\n" << programOutput(output);
    EXPECT_EQ(programOutput(output).find("SSL certificate problem"), std::string::npos) << programOutput(output);

    // ... and shown in the hero's place on the landing page, instead of the placeholder, while the
    // shopper stays at the device (the page is not built again meanwhile).
    resetDisplayIdleTime();
    auto& x = computer.x;
    const auto landing = x.windowOf(computer.program, landingWindowTitle);
    ASSERT_TRUE(landing) << programOutput(output);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x.display(), *landing, &attributes));
    HeadlessPage page(copyExampleAsBuilderPreview(computer.folder.path() / "expected"),
        {static_cast<double>(attributes.width), static_cast<double>(attributes.height)});
    ASSERT_TRUE(page.ready());
    const auto hero = page.host->frame("hero");
    ASSERT_TRUE(hero) << testsupport::ui::framesById(*page.host);
    const auto magenta = Color::rgba8(255, 0, 255);
    const auto area = static_cast<int>(hero->width() * hero->height());
    const auto pictured = captureUntil(
        x, *landing, *hero, [&](const Capture& shot) { return pixelsLike(shot, *hero, magenta) > area * 3 / 4; },
        std::chrono::seconds(15));
    EXPECT_FALSE(pictured.empty()) << "the hero shows no picture of the server's "
                                   << keepPicture(x.capture(*landing), "RoadPictureByAddress") << "\n"
                                   << programOutput(output);
}
