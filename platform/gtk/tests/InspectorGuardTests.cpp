#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/InspectorGuard.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowTestSupport.h"

using platform::gtk::WindowHost;
using platform::gtk::WindowOptions;

namespace {

class PrivateDisplay : public testing::Environment {
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
};
const auto* privateDisplay = testing::AddGlobalTestEnvironment(new PrivateDisplay);

struct DebugFlags {
    const char* named; // null: unset
    bool asked;
    const char* left; // null: unset
};

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

// GTK_DEBUG read as the toolkit reads it: flags in any case, between any of its separators, and
// "all" naming every flag but those beside it. Whatever asked for the inspector, what is left asks
// for every other flag it asked for and not the inspector, as GLib's own parser reads both.
TEST(InspectorGuard, TheInspectorIsTakenOutOfTheToolkitsDebugFlagsAndTheRestKept)
{
    const DebugFlags cases[] = {
        {nullptr, false, nullptr},
        {"", false, ""},
        {"interactive", true, nullptr},
        {"INTERACTIVE", true, nullptr},
        {"Interactive", true, nullptr},
        {" ,interactive;", true, nullptr},
        {"all", true, "all,interactive"},
        {"All:layout", true, "All,layout,interactive"},
        {"all,interactive", false, "all,interactive"},
        {"layout,interactive", true, "layout"},
        {"interactive:actions snapshot", true, "actions,snapshot"},
        {"layout;InterActive\tactions", true, "layout,actions"},
        {"layout,actions", false, "layout,actions"},
        {"interactives", false, "interactives"},
        {"help", false, "help"},
    };
    const GDebugKey keys[] = {{"interactive", 1}, {"layout", 2}, {"actions", 4}, {"snapshot", 8}};
    const auto parsed = [&](const std::optional<std::string>& text) {
        return text ? g_parse_debug_string(text->c_str(), keys, G_N_ELEMENTS(keys)) : 0u;
    };
    const auto before = environment("GTK_DEBUG");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named ? c.named : "(unset)");
        if (c.named)
            setenv("GTK_DEBUG", c.named, 1);
        else
            unsetenv("GTK_DEBUG");
        const auto named = environment("GTK_DEBUG");
        EXPECT_EQ(platform::gtk::refuseInteractiveDebugging(), c.asked);
        const auto left = environment("GTK_DEBUG");
        EXPECT_EQ(left, c.left ? std::optional<std::string>(c.left) : std::nullopt);
        // GLib prints its list for "help" alone, and reads no flag in it.
        if (named != std::optional<std::string>("help")) {
            EXPECT_EQ((parsed(named) & 1u) != 0, c.asked);
            EXPECT_EQ(parsed(left), parsed(named) & ~1u);
        }
    }
    if (before)
        setenv("GTK_DEBUG", before->c_str(), 1);
    else
        unsetenv("GTK_DEBUG");
}

namespace {

// Presses each listed key in the shown window and finds the display's top-level windows (popups
// among them) as they were: a plain key sent after each, which nothing binds, has arrived by then.
void expectNoWindowOpensForAnyListedKey(GtkWindow* shown)
{
    bool markerArrived = false;
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed",
        G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer arrived) {
            if (keyval == GDK_KEY_Shift_R)
                *static_cast<bool*>(arrived) = true;
            return FALSE;
        }),
        &markerArrived);
    gtk_widget_add_controller(GTK_WIDGET(shown), keys);
    GListModel* toplevels = gtk_window_get_toplevels();
    for (const auto& chord : testsupport::gtk::keysThatOpenNoWindow()) {
        SCOPED_TRACE(chord.name);
        const int shownBefore = testsupport::gtk::shownTopLevelWindows();
        const guint windowsBefore = g_list_model_get_n_items(toplevels);
        ASSERT_GT(shownBefore, 0);
        markerArrived = false;
        ASSERT_TRUE(testsupport::gtk::sendChord(chord.keysyms));
        ASSERT_TRUE(testsupport::gtk::sendChord({XK_Shift_R}));
        // A popup takes the keys: it is seen as a window more on the display instead.
        testsupport::runMainLoopUntil(
            [&] { return markerArrived || testsupport::gtk::shownTopLevelWindows() != shownBefore; });
        // What the toolkit opens, it opens while it handles the key.
        testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(testsupport::gtk::shownTopLevelWindows(), shownBefore);
        EXPECT_EQ(g_list_model_get_n_items(toplevels), windowsBefore);
        // A popup that opened goes, so the next key is pressed in the window again.
        if (testsupport::gtk::shownTopLevelWindows() != shownBefore) {
            testsupport::gtk::sendChord({XK_Escape});
            testsupport::runMainLoopUntil([&] { return testsupport::gtk::shownTopLevelWindows() == shownBefore; });
            gtk_window_present(shown);
        }
    }
    gtk_widget_remove_controller(GTK_WIDGET(shown), keys);
}

} // namespace

// A shopper at the keyboard presses every key the toolkit binds to a window of its own, on a
// window of the program's own (its native page) and on a window made with the toolkit alone whose
// text field has the focus: no inspector, no question about it, no menu, no emoji chooser opens.
TEST(InspectorGuard, NoListedKeyOpensAWindowOnAnyWindow)
{
    WindowOptions options;
    options.size = platform::ui::Size{400, 300};
    auto window = WindowHost::create(platform::ui::View(platform::ui::Color::white()), options);
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    GtkWidget* plain = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(plain), 200, 100);
    GtkWidget* field = gtk_text_new();
    gtk_window_set_child(GTK_WINDOW(plain), field);

    for (GtkWindow* shown : {GTK_WINDOW(window->nativeWindow()), GTK_WINDOW(plain)}) {
        SCOPED_TRACE(shown == GTK_WINDOW(plain) ? "the toolkit's text field" : "the program's window");
        gtk_window_present(shown);
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return gtk_window_is_active(shown); }));
        if (shown == GTK_WINDOW(plain)) {
            gtk_widget_grab_focus(field);
            ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return gtk_widget_has_focus(field); }));
        }
        expectNoWindowOpensForAnyListedKey(shown);
    }
    gtk_window_destroy(GTK_WINDOW(plain));
}
