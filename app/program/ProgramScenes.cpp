#include "app/program/ProgramScenes.h"

#include <gtk/gtk.h>
#include <string>

#include "app/program/DevelopMenu.h"
#include "app/settings/SettingsZud.h"
#include "app/settings/SettingsZudContent.h"
#include "app/settings/StoreSearch.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/WindowHost.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ContextMenu.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/EnvironmentKeys.h"

namespace vitrane::app {

namespace {

void settingsActivated(GSimpleAction*, GVariant*, gpointer data)
{
    static_cast<ProgramScenes*>(data)->openSettings();
}

void storeSearchActivated(GSimpleAction*, GVariant*, gpointer data)
{
    static_cast<ProgramScenes*>(data)->openStoreSearch();
}

void showLogsActivated(GSimpleAction*, GVariant*, gpointer)
{
    DevelopMenu::showLogsAction(*platform::UrlOpener::system());
}

void showAnalyticsActivated(GSimpleAction*, GVariant*, gpointer)
{
    DevelopMenu::showAnalyticsAction(*platform::UrlOpener::system());
}

} // namespace

ProgramScenes::ProgramScenes(GtkApplication* application)
    : application_(application)
{
    // The developer menu's actions come with that menu (addDevelopMenuIfNeeded): the application's
    // actions are reachable on the session bus, and without the menu nothing may open them.
    const GActionEntry actions[] = {
        {"settings", settingsActivated, nullptr, nullptr, nullptr, {}},
        {"storeSearch", storeSearchActivated, nullptr, nullptr, nullptr, {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(application_), actions, G_N_ELEMENTS(actions), this);
    const char* settingsAccelerators[] = {"<Control>comma", nullptr};
    gtk_application_set_accels_for_action(application_, "app.settings", settingsAccelerators);

    mainMenu_ = g_menu_new();
    GMenu* applicationMenu = g_menu_new();
    g_menu_append(applicationMenu, "Settings…", "app.settings");
    g_menu_append_submenu(mainMenu_, "VitraneApp", G_MENU_MODEL(applicationMenu));
    g_object_unref(applicationMenu);
    gtk_application_set_menubar(application_, G_MENU_MODEL(mainMenu_));
}

ProgramScenes::~ProgramScenes()
{
    for (const char* name : {"settings", "storeSearch", DevelopMenu::showLogsActionName.data(),
             DevelopMenu::showAnalyticsActionName.data()})
        g_action_map_remove_action(G_ACTION_MAP(application_), name);
    if (settingsHost_) {
        settingsHost_->setClosedHandler({});
        settingsHost_.reset();
    }
    storeSearchHost_.reset();
    g_object_unref(mainMenu_);
}

bool ProgramScenes::addDevelopMenuIfNeeded(
    const std::optional<std::vector<vitrane::core::ConfigurationProfile>>& installedProfiles)
{
    if (!DevelopMenu::addIfNeeded(mainMenu_, installedProfiles))
        return false;
    const std::string showLogs(DevelopMenu::showLogsActionName);
    const std::string showAnalytics(DevelopMenu::showAnalyticsActionName);
    const GActionEntry actions[] = {
        {showLogs.c_str(), showLogsActivated, nullptr, nullptr, nullptr, {}},
        {showAnalytics.c_str(), showAnalyticsActivated, nullptr, nullptr, nullptr, {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(application_), actions, G_N_ELEMENTS(actions), this);
    return true;
}

void ProgramScenes::setLifecycleSource(std::function<std::shared_ptr<Lifecycle>()> source)
{
    lifecycleSource_ = std::move(source);
}

GtkWindow* ProgramScenes::settingsWindow() const
{
    return settingsHost_ ? static_cast<GtkWindow*>(settingsHost_->nativeWindow()) : nullptr;
}

void ProgramScenes::openSettings()
{
    namespace ui = platform::ui;
    auto lifecycle = lifecycleSource_ ? lifecycleSource_() : nullptr;
    // The window's own Done button closes it as Escape does, on a later turn: the tap that asks
    // for it runs inside the window's input handling.
    const std::weak_ptr<bool> alive = alive_;
    ui::DismissAction dismiss{[this, alive] {
        platform::DispatchQueue::main().async([this, alive] {
            if (alive.lock() && settingsHost_ && settingsShowsViews_)
                gtk_window_close(static_cast<GtkWindow*>(settingsHost_->nativeWindow()));
        });
    }};
    // The content tab's search buttons open the store search window through the environment.
    ui::View content = ui::View(ui::makeView<SettingsZud>(std::move(lifecycle), SettingsZudGeneral::systemReadings()))
                           .environment<OpenWindowKey>(openWindowAction())
                           .environment<ui::DismissKey>(dismiss);
    // Staff find the developer menu where they open the settings: its items in the window's context
    // menu, once the menu exists.
    if (g_action_map_lookup_action(G_ACTION_MAP(application_), DevelopMenu::showLogsActionName.data())) {
        const auto activate = [this](std::string_view name) {
            return [application = application_, action = std::string(name)] {
                g_action_group_activate_action(G_ACTION_GROUP(application), action.c_str(), nullptr);
            };
        };
        content = ui::contextMenu(content,
            {ui::View(ui::Button("Show Logs", activate(DevelopMenu::showLogsActionName))).id("develop.showLogs"),
                ui::View(ui::Button("Show Analytics", activate(DevelopMenu::showAnalyticsActionName)))
                    .id("develop.showAnalytics")});
    }
    if (!settingsHost_) {
        platform::gtk::WindowOptions options;
        options.title = "Settings";
        // Starts at its ideal size; the user resizes it within its limits.
        options.size = SettingsZud::idealSize;
        options.decorated = true;
        options.closable = true;
        options.resizable = true;
        options.minimumSize = SettingsZud::minimumSize;
        options.maximumSize = platform::ui::Size{SettingsZud::maximumWidth, 100000};
        // Above the content windows, which keep above the desktop's others.
        options.keepAbove = true;
        // The close button hides the window and ends its views; the window itself is kept for
        // the next opening.
        options.refuseClose = true;
        settingsHost_ = platform::gtk::WindowHost::create(content, std::move(options));
        if (!settingsHost_)
            return;
        gtk_window_set_application(static_cast<GtkWindow*>(settingsHost_->nativeWindow()), application_);
        settingsHost_->setCloseRequestHandler([this] {
            gtk_widget_set_visible(GTK_WIDGET(settingsHost_->nativeWindow()), FALSE);
            settingsHost_->viewHost().setRoot(platform::ui::EmptyView());
            settingsShowsViews_ = false;
        });
        // Gone for good (the toolkit went away): the next opening makes a new window.
        settingsHost_->setClosedHandler([this] { settingsHost_.reset(); });
    } else if (!settingsShowsViews_) {
        settingsHost_->viewHost().setRoot(content);
    }
    settingsShowsViews_ = true;
    settingsHost_->present();
    settingsHost_->raise();
}

void ProgramScenes::openStoreSearch()
{
    namespace ui = platform::ui;
    // Closes the window on a later turn: the choice that asks for it runs inside the window's own
    // input handling.
    const std::weak_ptr<bool> alive = alive_;
    ui::DismissAction dismiss{[this, alive] {
        platform::DispatchQueue::main().async([this, alive] {
            if (alive.lock() && storeSearchHost_)
                storeSearchHost_->close();
        });
    }};
    const ui::View root = ui::View(ui::makeView<StoreSearch>()).environment<ui::DismissKey>(dismiss);
    if (storeSearchHost_ && storeSearchHost_->isOpen()) {
        // Opened anew: it renders again, with the store list as it is now.
        storeSearchHost_->viewHost().setRoot(root);
        storeSearchHost_->present();
        return;
    }
    storeSearchHost_.reset();
    platform::gtk::WindowOptions options;
    options.title = StoreSearch::windowTitle;
    options.size = ui::Size{400, 600};
    options.decorated = true;
    options.resizable = true;
    options.minimumSize = ui::Size{300, 0};
    storeSearchHost_ = platform::gtk::WindowHost::create(root, std::move(options));
    if (!storeSearchHost_)
        return;
    gtk_window_set_application(static_cast<GtkWindow*>(storeSearchHost_->nativeWindow()), application_);
    storeSearchHost_->present();
}

GtkWindow* ProgramScenes::storeSearchWindow() const
{
    return storeSearchHost_ && storeSearchHost_->isOpen() ? static_cast<GtkWindow*>(storeSearchHost_->nativeWindow())
                                                         : nullptr;
}

void ProgramScenes::openWindow(const std::string& identifier)
{
    auto* actions = G_ACTION_GROUP(application_);
    if (g_action_group_has_action(actions, identifier.c_str()))
        g_action_group_activate_action(actions, identifier.c_str(), nullptr);
}

OpenWindowAction ProgramScenes::openWindowAction()
{
    const std::weak_ptr<bool> alive = alive_;
    return OpenWindowAction{[this, alive](const std::string& identifier) {
        if (alive.lock())
            openWindow(identifier);
    }};
}

} // namespace vitrane::app
