#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <string>

#include "app/program/ProgramScenes.h"
#include "app/settings/SettingsZudContent.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/host/ViewHost.h"

using namespace vitrane::app;

namespace {

// A registered GTK application of the test's own, as the program's host has at start-up.
class ProgramScenesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An identifier per test: the bus keeps a path exported until the application is finalised.
        static int made = 0;
        const std::string identifier = "com.vastel.ozt.VitraneApp.SceneTests" + std::to_string(++made);
        application_ = gtk_application_new(identifier.c_str(), G_APPLICATION_NON_UNIQUE);
        GError* error = nullptr;
        const bool registered = g_application_register(G_APPLICATION(application_), nullptr, &error);
        ASSERT_TRUE(registered) << (error ? error->message : "");
    }
    void TearDown() override
    {
        scenes_.reset();
        while (g_main_context_iteration(nullptr, FALSE)) { }
        g_object_unref(application_);
    }

    GtkApplication* application_ = nullptr;
    std::unique_ptr<ProgramScenes> scenes_;
};

std::string sceneMenuLabel(GMenuModel* menu, int index)
{
    gchar* label = nullptr;
    if (!g_menu_model_get_item_attribute(menu, index, G_MENU_ATTRIBUTE_LABEL, "s", &label))
        return {};
    std::string text(label);
    g_free(label);
    return text;
}

} // namespace

TEST_F(ProgramScenesTest, ControlCommaAndTheApplicationMenuOpenTheOneSettingsWindow)
{
    scenes_ = std::make_unique<ProgramScenes>(application_);

    gchar** actions = gtk_application_get_actions_for_accel(application_, "<Control>comma");
    ASSERT_TRUE(actions && actions[0]);
    EXPECT_STREQ(actions[0], "app.settings");
    EXPECT_FALSE(actions[1]);
    g_strfreev(actions);

    GMenuModel* menubar = gtk_application_get_menubar(application_);
    ASSERT_EQ(menubar, G_MENU_MODEL(scenes_->mainMenu()));
    GMenuModel* applicationMenu = g_menu_model_get_item_link(menubar, 0, G_MENU_LINK_SUBMENU);
    ASSERT_TRUE(applicationMenu);
    EXPECT_EQ(sceneMenuLabel(applicationMenu, 0), "Settings…");
    gchar* action = nullptr;
    ASSERT_TRUE(g_menu_model_get_item_attribute(applicationMenu, 0, G_MENU_ATTRIBUTE_ACTION, "s", &action));
    EXPECT_STREQ(action, "app.settings");
    g_free(action);
    g_object_unref(applicationMenu);

    // Nothing opens the settings by itself.
    EXPECT_FALSE(scenes_->settingsWindow());
    g_action_group_activate_action(G_ACTION_GROUP(application_), "settings", nullptr);
    GtkWindow* settings = scenes_->settingsWindow();
    ASSERT_TRUE(settings);
    EXPECT_STREQ(gtk_window_get_title(settings), "Settings");
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(settings)));
    gtk_window_close(settings);
    g_action_group_activate_action(G_ACTION_GROUP(application_), "settings", nullptr);
    EXPECT_EQ(scenes_->settingsWindow(), settings);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(settings)));
}

TEST_F(ProgramScenesTest, StoreSearchOpensByItsIdentifierAtItsDefaultSize)
{
    scenes_ = std::make_unique<ProgramScenes>(application_);
    EXPECT_FALSE(scenes_->storeSearchWindow());
    // The views' open-window action reaches the declared window by its identifier; an unknown one
    // opens nothing.
    const OpenWindowAction open = scenes_->openWindowAction();
    open("noSuchWindow");
    EXPECT_FALSE(scenes_->storeSearchWindow());
    open("storeSearch");
    GtkWindow* window = scenes_->storeSearchWindow();
    ASSERT_TRUE(window);
    EXPECT_STREQ(gtk_window_get_title(window), "All Stores");
    EXPECT_TRUE(gtk_window_get_decorated(window));
    EXPECT_TRUE(gtk_window_get_resizable(window));
    EXPECT_EQ(gtk_window_get_application(window), application_);
    int width = 0;
    int height = 0;
    gtk_window_get_default_size(window, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 600);
    int minimumWidth = 0;
    gtk_widget_get_size_request(gtk_window_get_child(window), &minimumWidth, nullptr);
    EXPECT_EQ(minimumWidth, 300);

    // Opened again while open: the same window.
    g_action_group_activate_action(G_ACTION_GROUP(application_), "storeSearch", nullptr);
    EXPECT_EQ(scenes_->storeSearchWindow(), window);
}

// The application's actions are on the session bus: the developer menu's two exist only once the
// menu does, which configuration profiles decide.
TEST_F(ProgramScenesTest, TheDeveloperActionsComeWithTheDeveloperMenuOnly)
{
    scenes_ = std::make_unique<ProgramScenes>(application_);
    const auto has = [this](const char* name) {
        return g_action_map_lookup_action(G_ACTION_MAP(application_), name) != nullptr;
    };
    EXPECT_TRUE(has("settings"));
    EXPECT_TRUE(has("storeSearch"));
    EXPECT_FALSE(has("showLogsAction"));
    EXPECT_FALSE(has("showAnalyticsAction"));

    using Profiles = std::optional<std::vector<vitrane::core::ConfigurationProfile>>;
    EXPECT_FALSE(scenes_->addDevelopMenuIfNeeded(Profiles()));
    EXPECT_FALSE(scenes_->addDevelopMenuIfNeeded(Profiles(std::vector<vitrane::core::ConfigurationProfile>{})));
    EXPECT_FALSE(has("showLogsAction"));
    const Profiles installed(std::vector{vitrane::core::ConfigurationProfile::profile_Developer});
    EXPECT_TRUE(scenes_->addDevelopMenuIfNeeded(installed));
    EXPECT_TRUE(has("showLogsAction"));
    EXPECT_TRUE(has("showAnalyticsAction"));
    EXPECT_FALSE(scenes_->addDevelopMenuIfNeeded(installed)) << "once";
}

// Staff find the developer menu's items where they open the settings: a secondary click in the
// settings window offers them once the menu exists, and nothing before.
TEST_F(ProgramScenesTest, TheSettingsWindowOffersTheDeveloperMenuOnceItExists)
{
    scenes_ = std::make_unique<ProgramScenes>(application_);
    scenes_->setLifecycleSource([] { return std::shared_ptr<Lifecycle>(); });
    const auto clickIcon = [this] {
        auto& host = scenes_->settingsHost()->viewHost();
        host.update();
        const auto icon = host.frame("icon");
        EXPECT_TRUE(icon);
        if (icon)
            host.secondaryClick({icon->midX(), icon->midY()});
        host.update();
        return host.frame("develop.showLogs").has_value() && host.frame("develop.showAnalytics").has_value();
    };
    scenes_->openSettings();
    ASSERT_TRUE(scenes_->settingsHost());
    EXPECT_FALSE(clickIcon());

    ASSERT_TRUE(scenes_->addDevelopMenuIfNeeded(std::vector{vitrane::core::ConfigurationProfile::profile_Developer}));
    gtk_window_close(scenes_->settingsWindow());
    scenes_->openSettings();
    EXPECT_TRUE(clickIcon());
}
