#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gtk/DisplayProvider.h"

namespace vitrane::app {

class ScreenSaverWindowController;

// Which displays the screensaver covers.
enum class ScreenSaverDisplayChoice { builtInDisplay, allScreens };

// The displays to cover. Built-in: the built-in display when a screen shows it (none otherwise;
// without a built-in display the error event "Demo Package is configured to present screensavers
// on the built-in display but none was found." is sent). All screens: every screen's display in
// screen order, one error event per screen without a number; empty, not none, without screens.
std::optional<std::vector<platform::gtk::DisplayID>> screenSaverDisplayIDs(
    ScreenSaverDisplayChoice choice, platform::gtk::DisplayProvider& displays);

// The screensaver windows that cover the displays while the device is idle: one controller per
// display identifier. Owned by the window manager. Main thread only.
class ScreenSaverDisplays {
public:
    using Table = std::map<platform::gtk::DisplayID, std::shared_ptr<ScreenSaverWindowController>>;
    // Makes the controller of one display; null leaves the display uncovered.
    using ControllerFactory = std::function<std::shared_ptr<ScreenSaverWindowController>(platform::gtk::DisplayID)>;
    // Told of each controller before its window shows (the window manager takes its window's
    // delegate role here).
    using WillShow = std::function<void(ScreenSaverWindowController&)>;

    // Null displays: the toolkit's.
    ScreenSaverDisplays(std::shared_ptr<platform::gtk::DisplayProvider> displays, ControllerFactory makeController,
        WillShow willShow = {});

    // Opens one screensaver window per chosen display: the built-in display, else every screen.
    // Controllers of an earlier showing leave the table without being closed.
    void showScreenSavers();
    // Closes every screensaver window (the plain close) and empties the table.
    void closeScreenSavers();
    // Raises every screensaver window of the table above the program's other windows.
    void raiseScreenSavers();

    const Table& screensavers() const { return screensavers_; }

private:
    std::shared_ptr<platform::gtk::DisplayProvider> displays_;
    ControllerFactory makeController_;
    WillShow willShow_;
    Table screensavers_;
    // The table's order: the order the controllers were stored in.
    std::vector<platform::gtk::DisplayID> order_;
};

} // namespace vitrane::app
