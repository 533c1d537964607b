// The built program's window, started as the run command starts it (builder preview of the example
// package, no content server) on the private display: what the X server shows of the landing page
// against the headless rendering of the same page at the window's size, a tap on the page's locale
// button through the X server, and the end on SIGTERM.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/program/tests/HeadlessPage.h"
#include "app/program/tests/ProgramTestSupport.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/AtspiReader.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"

// Last: its macros (None, Status, Bool) would reach the headers after it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace programtests;
namespace fs = std::filesystem;
using platform::ui::Color;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// The landing page's window as the page describes it.
const std::string landingWindowTitle = "Window";

// A window's pixels as the X server holds them.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<Color> pixels;

    bool empty() const { return pixels.empty(); }
    Color pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return Color(0, 0, 0, 0);
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    friend bool operator==(const Capture& a, const Capture& b)
    {
        if (a.width != b.width || a.height != b.height)
            return false;
        for (std::size_t i = 0; i < a.pixels.size(); ++i)
            if (!testsupport::ui::sameColor(a.pixels[i], b.pixels[i], 0))
                return false;
        return true;
    }
};

// A connection of the test's own to the display the program shows on.
class XConnection {
public:
    XConnection()
        : display_(XOpenDisplay(nullptr))
    {
    }
    ~XConnection()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* display() const { return display_; }

    // The top-level window of the process with this title (WM_NAME), found by its _NET_WM_PID.
    std::optional<Window> windowOf(pid_t process, const std::string& title) const
    {
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", True);
        if (pidAtom == 0)
            return std::nullopt;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return std::nullopt;
        std::optional<Window> found;
        for (unsigned i = 0; i < count && !found; ++i) {
            if (windowPid(children[i], pidAtom) != process)
                continue;
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            char* name = nullptr;
            if (XFetchName(display_, children[i], &name) && name) {
                if (title == name)
                    found = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    // The titles (WM_NAME) of every top-level window of the process that is on show, in stacking
    // order.
    std::vector<std::string> windowTitles(pid_t process) const
    {
        std::vector<std::string> titles;
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", True);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (pidAtom == 0 || !XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return titles;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (windowPid(children[i], pidAtom) != process || !XGetWindowAttributes(display_, children[i], &attributes)
                || attributes.map_state != IsViewable)
                continue;
            char* name = nullptr;
            titles.emplace_back(XFetchName(display_, children[i], &name) && name ? name : "");
            if (name)
                XFree(name);
        }
        if (children)
            XFree(children);
        return titles;
    }

    // A key with Control held, pressed and released through the XTEST extension in the window,
    // which gets the keyboard focus first.
    void controlKey(Window window, KeySym key) const
    {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, control, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XTestFakeKeyEvent(display_, control, False, CurrentTime);
        XSync(display_, False);
    }

    // The window's pixels, opaque, whatever the depth of its visual.
    Capture capture(Window window) const
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes))
            return {};
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (!image)
            return {};
        Capture shot;
        shot.width = attributes.width;
        shot.height = attributes.height;
        shot.pixels.reserve(static_cast<std::size_t>(shot.width) * shot.height);
        const auto channel = [](unsigned long value, unsigned long mask) {
            if (mask == 0)
                return 0.0;
            const int shift = __builtin_ctzl(mask);
            return static_cast<double>((value & mask) >> shift) / static_cast<double>(mask >> shift);
        };
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const unsigned long value = XGetPixel(image, x, y);
                shot.pixels.emplace_back(channel(value, image->red_mask), channel(value, image->green_mask),
                    channel(value, image->blue_mask), 1.0);
            }
        XDestroyImage(image);
        return shot;
    }

    // A click of the primary button at a point of the window, through the XTEST extension as a
    // person's click arrives.
    void click(Window window, Point point) const
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), static_cast<int>(point.x),
            static_cast<int>(point.y), &x, &y, &child);
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
    }

private:
    pid_t windowPid(Window window, Atom pidAtom) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                &data)
                == Success
            && data && items == 1 && format == 32)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display* display_;
};

// Captures until two in a row, a short spell apart, are the same: the window has faded in and
// drawn its pictures. Empty when it does not settle before the deadline.
Capture settledCapture(const XConnection& x, Window window, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    Capture last = x.capture(window);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Capture next = x.capture(window);
        if (!next.empty() && next == last)
            return next;
        last = std::move(next);
    }
    return {};
}

// A point the window is compared at: inside the frame of a view the page names, where the
// headless page paints opaquely, and the colour it paints there.
struct ComparedPoint {
    std::string view;
    int x = 0;
    int y = 0;
    Color colour;
};

// A 5 x 5 grid of points inside the frame of each view the page names.
std::vector<ComparedPoint> comparedPoints(const HeadlessPage& page)
{
    const platform::ui::Bitmap headless = page.host->render(1, std::nullopt);
    std::vector<ComparedPoint> points;
    for (const auto& [name, frame] : page.namedFrames())
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column) {
                const int x = static_cast<int>(frame.minX() + (column + 0.5) * frame.width() / 5);
                const int y = static_cast<int>(frame.minY() + (row + 0.5) * frame.height() / 5);
                if (const Color colour = headless.pixel(x, y); colour.a >= 0.999)
                    points.push_back({name, x, y, colour});
            }
    return points;
}

// The compared points where the window differs from the headless page.
std::vector<std::string> differences(const Capture& window, const HeadlessPage& page)
{
    std::vector<std::string> found;
    for (const auto& point : comparedPoints(page))
        if (!testsupport::ui::sameColor(window.pixel(point.x, point.y), point.colour, 0.03))
            found.push_back(point.view + " (" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")");
    return found;
}

// Whether the two captures differ anywhere inside the frame.
bool changedWithin(const Capture& before, const Capture& after, const Rect& frame)
{
    for (int y = static_cast<int>(frame.minY()); y < static_cast<int>(frame.maxY()); ++y)
        for (int x = static_cast<int>(frame.minX()); x < static_cast<int>(frame.maxX()); ++x)
            if (!testsupport::ui::sameColor(before.pixel(x, y), after.pixel(x, y), 0.03))
                return true;
    return false;
}

} // namespace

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

namespace {

// Reads the program's accessible tree until it satisfies `check`; the last tree read otherwise.
std::optional<testsupport::gtk::AtspiNode> readProgramUntil(testsupport::gtk::AtspiReader& reader, pid_t program,
    const std::function<bool(const testsupport::gtk::AtspiNode&)>& check, std::chrono::seconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::optional<testsupport::gtk::AtspiNode> tree;
    do {
        tree = reader.application(program);
        if (tree && check(*tree))
            return tree;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    } while (std::chrono::steady_clock::now() < end);
    return tree;
}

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
    struct Stop {
        pid_t program;
        ~Stop() { stopProgram(program); }
    } ending{program};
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
    struct Stop {
        pid_t program;
        ~Stop() { stopProgram(program); }
    } ending{program};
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
    // The web bridge's scripts were found beside the program.
    EXPECT_EQ(programOutput(output).find("unable to find bundle named"), std::string::npos);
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
    struct Run {
        std::unique_ptr<testsupport::TempFolder> home;
        fs::path package;
        fs::path output;
        pid_t program = -1;
    };
    std::vector<Run> runs;
    for (const auto& c : cases) {
        Run run;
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
