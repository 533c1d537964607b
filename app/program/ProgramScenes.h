#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/dataservices/ConfigurationProfile.h"

typedef struct _GMenu GMenu;
typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;

namespace platform::gtk {
class WindowHost;
}

namespace vitrane::app {

struct OpenWindowAction;
class Lifecycle;

// The application's scenes on the GTK host: the main menu (the application's menu model, whose
// application menu has the settings command), the settings window and the "storeSearch" window,
// each made at its first opening and presented again afterwards, and the developer menu with its
// actions once configuration profiles ask for it. No window shows the main menu as a menu bar: the
// settings command is the application shortcut Ctrl+comma of every window of the program, and the
// developer menu's items are offered by a secondary click in the settings window. The menu-bar
// extra has no content and shows nothing. Lives as long as the application runs.
class ProgramScenes {
public:
    // Installs the actions, the accelerator and the menubar on a registered application.
    explicit ProgramScenes(GtkApplication* application);
    ~ProgramScenes();
    ProgramScenes(const ProgramScenes&) = delete;
    ProgramScenes& operator=(const ProgramScenes&) = delete;

    GMenu* mainMenu() const { return mainMenu_; }
    // One tick of the developer menu's check (DevelopMenu::addIfNeeded): when it adds the menu,
    // the menu's two actions are installed with it, never before. True when it added them.
    bool addDevelopMenuIfNeeded(
        const std::optional<std::vector<vitrane::core::ConfigurationProfile>>& installedProfiles);
    // The application's lifecycle as the settings window reaches it (read at each opening).
    void setLifecycleSource(std::function<std::shared_ptr<Lifecycle>()> source);
    // Opens the settings window (SettingsZud), or brings it forward when open; it lies above the
    // content windows. Once the developer menu is there, a secondary click in it offers that
    // menu's items. Closing it hides it and ends its views; the next opening shows the same
    // window with its views built afresh.
    void openSettings();
    // The store search window: StoreSearch in a window of its own, titled "All Stores", 400 by 600
    // points and at least 300 wide; an open one is brought forward and rendered anew, a closed one
    // made afresh (an empty search text). A choice closes it.
    void openStoreSearch();
    // Opens the declared window of that identifier ("settings", "storeSearch") through its
    // application action; an unknown identifier opens nothing.
    void openWindow(const std::string& identifier);
    // openWindow as the views' open-window action (OpenWindowKey), for the windows' roots.
    OpenWindowAction openWindowAction();
    // The settings window; null before the first opening.
    GtkWindow* settingsWindow() const;
    platform::gtk::WindowHost* settingsHost() const { return settingsHost_.get(); }
    // The store search window while it is open, else null.
    GtkWindow* storeSearchWindow() const;
    platform::gtk::WindowHost* storeSearchHost() const { return storeSearchHost_.get(); }

private:
    GtkApplication* application_;
    GMenu* mainMenu_ = nullptr;
    std::function<std::shared_ptr<Lifecycle>()> lifecycleSource_;
    std::unique_ptr<platform::gtk::WindowHost> settingsHost_;
    bool settingsShowsViews_ = false;
    std::unique_ptr<platform::gtk::WindowHost> storeSearchHost_;
    // Read by actions that run on a later main-queue turn: gone once the scenes are.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vitrane::app
