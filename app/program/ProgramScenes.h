#pragma once

typedef struct _GMenu GMenu;
typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;

namespace vitrane::app {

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
    void openSettings();
    void openStoreSearch();
    GtkWindow* settingsWindow() const { return settingsWindow_; }
    GtkWindow* storeSearchWindow() const { return storeSearchWindow_; }

private:
    GtkApplication* application_;
    GMenu* mainMenu_ = nullptr;
    GtkWindow* settingsWindow_ = nullptr;
    GtkWindow* storeSearchWindow_ = nullptr;
};

} // namespace vitrane::app
