// The settings scene's window on the private display: its decorations and size limits as the
// window manager is told them, what it draws, and closing (the views end, the window is kept); and
// the page window a shopper sees, undecorated under a window manager.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <sys/prctl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/program/ProgramScenes.h"
#include "app/program/tests/ProgramTestSupport.h"
#include "app/settings/SettingsZud.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/TextLayout.h"
#include "platform/ui/render/Bitmap.h"
#include "platform/ui/render/DisplayList.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WindowSizeHints.h"
#include "testsupport/gtk/WindowTestSupport.h"

using namespace vitrane::app;

namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        static int made = 0;
        const std::string identifier = "com.vastel.ozt.VitraneApp.SettingsWindowTests" + std::to_string(++made);
        application_ = gtk_application_new(identifier.c_str(), G_APPLICATION_NON_UNIQUE);
        GError* error = nullptr;
        ASSERT_TRUE(g_application_register(G_APPLICATION(application_), nullptr, &error))
            << (error ? error->message : "");
        scenes_ = std::make_unique<ProgramScenes>(application_);
        // No lifecycle: the General tab shows the machine's facts alone.
        scenes_->setLifecycleSource([] { return std::shared_ptr<Lifecycle>(); });
    }
    void TearDown() override
    {
        scenes_.reset();
        testsupport::drainMainLoop();
        g_object_unref(application_);
    }

    // Opens the settings and waits until their window shows and has drawn; null when it did not.
    platform::gtk::WindowHost* shownSettings()
    {
        scenes_->openSettings();
        auto* host = scenes_->settingsHost();
        if (!host || !testsupport::gtk::presentAndWait(*host) || !testsupport::gtk::waitUntilDrawn(*host))
            return nullptr;
        return host;
    }

    GtkApplication* application_ = nullptr;
    std::unique_ptr<ProgramScenes> scenes_;
};

} // namespace

TEST_F(SettingsWindowTest, TheWindowIsDecoratedWithinItsLimitsAndDrawsTheHeader)
{
    auto* host = shownSettings();
    ASSERT_TRUE(host);
    auto* window = GTK_WINDOW(host->nativeWindow());
    EXPECT_EQ(window, scenes_->settingsWindow());
    EXPECT_TRUE(gtk_window_get_decorated(window));
    EXPECT_TRUE(gtk_window_get_resizable(window));
    EXPECT_EQ(host->size(), SettingsZud::idealSize);

    // The toolkit writes the window's hints again as it lays the window out; the host puts its limits
    // back as soon as it sees the change.
    XSizeHints hints{};
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        hints = testsupport::gtk::windowSizeHints(*host);
        return (hints.flags & PMinSize) && (hints.flags & PMaxSize);
    })) << "the size limits are on the window";
    EXPECT_EQ(hints.min_width, 375);
    EXPECT_EQ(hints.min_height, 500);
    EXPECT_EQ(hints.max_width, 600);

    // The icon as drawn on the display: 72 points with the picture's blue at its edge.
    const auto icon = host->viewHost().frame("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size, (platform::ui::Size{72, 72}));
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(*host, [&](const platform::ui::Bitmap& shot) {
        const double scale = host->scale();
        const auto edge
            = shot.pixel(static_cast<int>((icon->minX() + 6) * scale), static_cast<int>((icon->minY() + 36) * scale));
        const auto middle
            = shot.pixel(static_cast<int>((icon->minX() + 36) * scale), static_cast<int>((icon->minY() + 36) * scale));
        return edge.b > 0.6 && edge.r < 0.4 && middle.r > 0.95 && middle.g > 0.95 && middle.b > 0.95;
    }));
    EXPECT_TRUE(host->viewHost().frame("generalTab")) << "it opens on General";
}

TEST_F(SettingsWindowTest, ClosingEndsTheViewsAndTheNextOpeningBuildsThemInTheSameWindow)
{
    scenes_->openSettings();
    auto* host = scenes_->settingsHost();
    ASSERT_TRUE(host);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*host));
    GtkWindow* window = scenes_->settingsWindow();
    ASSERT_TRUE(host->viewHost().frame("header"));

    gtk_window_close(window);
    testsupport::drainMainLoop();
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window)));
    EXPECT_FALSE(host->viewHost().frame("header")) << "its views ended";

    g_action_group_activate_action(G_ACTION_GROUP(application_), "settings", nullptr);
    EXPECT_EQ(scenes_->settingsWindow(), window);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return host->viewHost().frame("header").has_value(); }));
    EXPECT_TRUE(host->viewHost().frame("generalTab"));
}

namespace {

// The texts the window draws cut short, each with where it is drawn.
std::vector<std::string> cutTexts(const platform::ui::DisplayList& list)
{
    std::vector<std::string> cut;
    for (const auto& item : list.items())
        if (const auto* text = std::get_if<platform::ui::DisplayList::Text>(&item))
            if (text->layout && text->layout->isTruncated())
                cut.push_back(std::string(pango_layout_get_text(text->layout->pangoLayout())) + " at ("
                    + std::to_string(text->bounds.minX()) + ", " + std::to_string(text->bounds.minY()) + ") "
                    + std::to_string(text->bounds.width()) + " wide");
    return cut;
}

// The texts the window draws with a word broken over two lines, each with its lines: a line that
// starts neither after a blank nor after a hyphen of the text itself starts inside a word.
std::vector<std::string> brokenWords(const platform::ui::DisplayList& list)
{
    std::vector<std::string> broken;
    for (const auto& item : list.items()) {
        const auto* text = std::get_if<platform::ui::DisplayList::Text>(&item);
        if (!text || !text->layout)
            continue;
        PangoLayout* layout = text->layout->pangoLayout();
        const std::string whole = pango_layout_get_text(layout);
        std::string lines;
        bool inside = false;
        for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
            const auto* shaped = static_cast<const PangoLayoutLine*>(line->data);
            const auto start = static_cast<std::size_t>(shaped->start_index);
            if (start > 0 && start <= whole.size() && std::string(" \t\n-").find(whole[start - 1]) == std::string::npos)
                inside = true;
            lines += "[" + whole.substr(start, static_cast<std::size_t>(shaped->length)) + "]";
        }
        if (inside)
            broken.push_back(lines);
    }
    return broken;
}

} // namespace

// At its ideal and at its narrowest width the General tab draws every label and value whole.
TEST_F(SettingsWindowTest, EveryRowShowsItsLabelWhole)
{
    auto* host = shownSettings();
    ASSERT_TRUE(host);
    for (const double width : {SettingsZud::idealSize.width, SettingsZud::minimumSize.width}) {
        host->viewHost().setSize({width, SettingsZud::idealSize.height});
        host->viewHost().update();
        ASSERT_TRUE(host->viewHost().frame("locationButton"));
        const auto list = host->viewHost().displayList();
        EXPECT_EQ(cutTexts(list), std::vector<std::string>{}) << "at a width of " << width;
        EXPECT_EQ(brokenWords(list), std::vector<std::string>{}) << "at a width of " << width;
    }
}

// Staff close the window with its own Done button, Escape or Ctrl+W; the window itself answers
// them, with no window manager to ask (nor one to draw a close button).
TEST_F(SettingsWindowTest, ItsButtonEscapeAndControlWCloseTheWindowWithoutAWindowManager)
{
    struct Case {
        const char* name;
        bool control;
        unsigned long key; // none: the Done button is clicked
    };
    for (const auto& c : {Case{"Done", false, 0}, Case{"Escape", false, XK_Escape}, Case{"Ctrl+W", true, XK_w}}) {
        SCOPED_TRACE(c.name);
        auto* host = shownSettings();
        ASSERT_TRUE(host);
        GtkWindow* window = scenes_->settingsWindow();
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return gtk_window_is_active(window); }))
            << "the window has no keyboard focus";
        if (c.key == 0) {
            const auto done = host->viewHost().frame("settingsDone");
            ASSERT_TRUE(done) << "no Done button";
            testsupport::gtk::click(*host, {done->midX(), done->midY()});
        }
        // One connection sends the keys, so that the server takes them in order.
        if (c.control)
            ASSERT_TRUE(testsupport::gtk::sendKey(XK_Control_L, true));
        if (c.key != 0) {
            ASSERT_TRUE(testsupport::gtk::sendKey(c.key, true));
            ASSERT_TRUE(testsupport::gtk::sendKey(c.key, false));
        }
        if (c.control)
            ASSERT_TRUE(testsupport::gtk::sendKey(XK_Control_L, false));
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return !gtk_widget_get_visible(GTK_WIDGET(window)); }))
            << "the window stays";
        EXPECT_FALSE(host->viewHost().frame("header")) << "its views ended";
        EXPECT_EQ(scenes_->settingsWindow(), window) << "the window is kept for the next opening";
    }
}

// The Done button lies under the tab bar, clear of both tabs and drawn whole; a click on the
// Content tab shows the content pane's form and leaves the window open.
TEST_F(SettingsWindowTest, ItsDoneButtonHidesNoTabAndAClickOnContentShowsTheContentForm)
{
    auto* host = shownSettings();
    ASSERT_TRUE(host);
    GtkWindow* window = scenes_->settingsWindow();
    ASSERT_EQ(host->size(), SettingsZud::idealSize);
    auto& view = host->viewHost();
    const auto done = view.frame("settingsDone");
    const auto general = view.frame("tab.General");
    const auto content = view.frame("tab.Content");
    ASSERT_TRUE(done && general && content) << view.description();
    EXPECT_FALSE(done->intersects(*general));
    EXPECT_FALSE(done->intersects(*content));
    EXPECT_GE(done->minY(), content->maxY()) << "under the tab bar";
    EXPECT_EQ(cutTexts(view.displayList()), std::vector<std::string>{});

    testsupport::gtk::click(*host, {content->midX(), content->midY()});
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return view.frame("contentTab").has_value(); }))
        << view.description();
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window))) << "the click closed the window";
    EXPECT_TRUE(view.frame("reconfigureForm") || view.frame("contentForm")) << view.description();
}

namespace {

// The 32-bit items of a window's property; empty without it.
std::vector<long> cardinals(Display* display, Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, AnyPropertyType, &type,
            &format, &count, &after, &data)
            == Success
        && data && format == 32)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data)
        XFree(data);
    return values;
}

std::string windowName(Display* display, Window window)
{
    char* name = nullptr;
    std::string text;
    if (XFetchName(display, window, &name) && name)
        text = name;
    if (name)
        XFree(name);
    return text;
}

} // namespace

// The kiosk's page window under a window manager (openbox on the private display): the program
// asks for no decoration and the manager frames it with none, so a shopper sees no title bar.
TEST(KioskWindow, ThePageWindowHasNoFrameUnderAWindowManager)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    gchar* openboxPath = g_find_program_in_path("openbox");
    if (!openboxPath)
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
    g_free(openboxPath);
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE);
    g_subprocess_launcher_set_child_setup(
        launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
    GSubprocess* manager = g_subprocess_launcher_spawn(launcher, nullptr, "openbox", "--sm-disable", nullptr);
    g_object_unref(launcher);
    ASSERT_TRUE(manager);
    const std::unique_ptr<GSubprocess, void (*)(GSubprocess*)> ending(manager, [](GSubprocess* process) {
        g_subprocess_force_exit(process);
        g_subprocess_wait(process, nullptr, nullptr);
        g_object_unref(process);
    });
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    const std::unique_ptr<Display, int (*)(Display*)> closing(display, XCloseDisplay);
    const Window root = DefaultRootWindow(display);
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return !cardinals(display, root, "_NET_SUPPORTING_WM_CHECK").empty(); }, std::chrono::seconds(30)))
        << "openbox did not take the display";

    testsupport::TempFolder home("vitrane-window");
    const auto package = programtests::copyExampleAsBuilderPreview(home.path());
    const auto output = home.path() / "output.txt";
    const pid_t program
        = programtests::startProgram(home.path(), output, programtests::builderPreviewArguments(package));
    ASSERT_GT(program, 0);
    const std::unique_ptr<const pid_t, void (*)(const pid_t*)> stopping(
        &program, [](const pid_t* running) { programtests::stopProgram(*running); });
    ASSERT_TRUE(programtests::waitForOutput(output, "First frame of page ", std::chrono::seconds(120)))
        << programtests::programOutput(output);

    // The managed window of the program titled "Window", once the manager has framed it.
    std::optional<Window> page;
    std::vector<long> extents;
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] {
            for (const long client : cardinals(display, root, "_NET_CLIENT_LIST")) {
                const auto window = static_cast<Window>(client);
                const auto pid = cardinals(display, window, "_NET_WM_PID");
                if (!pid.empty() && pid[0] == program && windowName(display, window) == "Window") {
                    page = window;
                    extents = cardinals(display, window, "_NET_FRAME_EXTENTS");
                }
            }
            return page && extents.size() == 4;
        },
        std::chrono::seconds(30)))
        << "no framed page window of the program";
    EXPECT_EQ(extents, (std::vector<long>{0, 0, 0, 0})) << "left, right, top, bottom";
    // What the program asked: Motif hints with the decorations flag and no decoration.
    const auto hints = cardinals(display, *page, "_MOTIF_WM_HINTS");
    ASSERT_GE(hints.size(), 3u);
    EXPECT_TRUE(hints[0] & 2) << "no decorations named";
    EXPECT_EQ(hints[2], 0);
}
