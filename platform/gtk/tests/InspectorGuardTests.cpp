#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <optional>
#include <string>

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

TEST(InspectorGuard, TheInspectorIsTakenOutOfTheToolkitsDebugFlagsAndTheRestKept)
{
    const DebugFlags cases[] = {
        {nullptr, false, nullptr},
        {"", false, ""},
        {"interactive", true, nullptr},
        {"all", true, nullptr},
        {"layout,interactive", true, "layout"},
        {"interactive:actions snapshot", true, "actions,snapshot"},
        {"layout,actions", false, "layout,actions"},
        {"interactives", false, "interactives"},
    };
    const auto before = environment("GTK_DEBUG");
    for (const auto& c : cases) {
        if (c.named)
            setenv("GTK_DEBUG", c.named, 1);
        else
            unsetenv("GTK_DEBUG");
        EXPECT_EQ(platform::gtk::refuseInteractiveDebugging(), c.asked) << (c.named ? c.named : "(unset)");
        EXPECT_EQ(environment("GTK_DEBUG"), c.left ? std::optional<std::string>(c.left) : std::nullopt)
            << (c.named ? c.named : "(unset)");
    }
    if (before)
        setenv("GTK_DEBUG", before->c_str(), 1);
    else
        unsetenv("GTK_DEBUG");
}

// A shopper at the keyboard presses the inspector's keys on a shown window: no inspector, no
// question about it, opens. Windows made with the toolkit alone are guarded as well.
TEST(InspectorGuard, TheInspectorKeysOpenNothingOnAnyWindow)
{
    WindowOptions options;
    options.size = platform::ui::Size{400, 300};
    auto window = WindowHost::create(platform::ui::View(platform::ui::Color::white()), options);
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    GtkWidget* plain = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(plain), 200, 100);

    GListModel* toplevels = gtk_window_get_toplevels();
    for (GtkWindow* shown : {GTK_WINDOW(window->nativeWindow()), GTK_WINDOW(plain)}) {
        gtk_window_present(shown);
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return gtk_window_is_active(shown); }));
        const guint windowsBefore = g_list_model_get_n_items(toplevels);
        // A plain key after the inspector's: once it arrived, the inspector's keys were handled.
        bool escapeArrived = false;
        GtkEventController* keys = gtk_event_controller_key_new();
        gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
        g_signal_connect(keys, "key-pressed",
            G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer arrived) {
                if (keyval == GDK_KEY_Escape)
                    *static_cast<bool*>(arrived) = true;
                return FALSE;
            }),
            &escapeArrived);
        gtk_widget_add_controller(GTK_WIDGET(shown), keys);
        for (unsigned long key : {XK_I, XK_D}) {
            ASSERT_TRUE(testsupport::gtk::sendKey(XK_Control_L, true));
            ASSERT_TRUE(testsupport::gtk::sendKey(XK_Shift_L, true));
            ASSERT_TRUE(testsupport::gtk::sendKey(key, true));
            ASSERT_TRUE(testsupport::gtk::sendKey(key, false));
            ASSERT_TRUE(testsupport::gtk::sendKey(XK_Shift_L, false));
            ASSERT_TRUE(testsupport::gtk::sendKey(XK_Control_L, false));
        }
        ASSERT_TRUE(testsupport::gtk::sendKey(XK_Escape, true));
        ASSERT_TRUE(testsupport::gtk::sendKey(XK_Escape, false));
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return escapeArrived; }));
        // The toolkit makes its question or its inspector while it handles the keys.
        EXPECT_EQ(g_list_model_get_n_items(toplevels), windowsBefore);
        gtk_widget_remove_controller(GTK_WIDGET(shown), keys);
    }
    gtk_window_destroy(GTK_WINDOW(plain));
}
