#pragma once

typedef struct _GMenu GMenu;
typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;

#include <functional>
#include <memory>

namespace platform::gtk {
class WindowHost;
}

namespace vitrane::app {

class Lifecycle;

// The application's scenes on the GTK host: the main menu (a menubar whose application menu has
// the settings command, Ctrl+comma), the settings window and the "storeSearch" window, each made
// at its first opening and presented again afterwards, and the developer menu's actions. The
// menu-bar extra has no content and shows nothing. Lives as long as the application runs.
class ProgramScenes {
public:
    // Installs the actions, the accelerator and the menubar on a registered application.
    explicit ProgramScenes(GtkApplication* application);
    ~ProgramScenes();
    ProgramScenes(const ProgramScenes&) = delete;
    ProgramScenes& operator=(const ProgramScenes&) = delete;

    GMenu* mainMenu() const { return mainMenu_; }
    // The application's lifecycle as the settings window reaches it (read at each opening).
    void setLifecycleSource(std::function<std::shared_ptr<Lifecycle>()> source);
    // Opens the settings window (SettingsZud), or brings it forward when open; it lies above the
    // content windows. Closing it hides it and ends its views; the next opening shows the same
    // window with its views built afresh.
    void openSettings();
    void openStoreSearch();
    // The settings window; null before the first opening.
    GtkWindow* settingsWindow() const;
    platform::gtk::WindowHost* settingsHost() const { return settingsHost_.get(); }
    GtkWindow* storeSearchWindow() const { return storeSearchWindow_; }

private:
    GtkApplication* application_;
    GMenu* mainMenu_ = nullptr;
    std::function<std::shared_ptr<Lifecycle>()> lifecycleSource_;
    std::unique_ptr<platform::gtk::WindowHost> settingsHost_;
    bool settingsShowsViews_ = false;
    GtkWindow* storeSearchWindow_ = nullptr;
};

} // namespace vitrane::app
