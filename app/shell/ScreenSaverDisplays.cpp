#include "app/shell/ScreenSaverDisplays.h"

#include <algorithm>
#include <utility>

#include "app/shell/ScreenSaverWindowController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/LargePageHeap.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace gtk = platform::gtk;

namespace {

// Streaming threads end a moment after their pipeline.
constexpr double heapReleaseDelay = 2.0;

} // namespace

std::optional<std::vector<gtk::DisplayID>> screenSaverDisplayIDs(
    ScreenSaverDisplayChoice choice, gtk::DisplayProvider& displays)
{
    if (choice == ScreenSaverDisplayChoice::builtInDisplay) {
        const auto builtIn = displays.builtInDisplayID();
        if (!builtIn) {
            ui::SystemEventManager::shared()->send(ui::SystemEventType::error,
                "Demo Package is configured to present screensavers on the built-in display but none was found.");
            return std::nullopt;
        }
        for (const auto& screen : displays.screens()) {
            if (screen.displayID == builtIn) {
                return std::vector<gtk::DisplayID>{*builtIn};
            }
        }
        return std::nullopt;
    }
    std::vector<gtk::DisplayID> ids;
    for (const auto& screen : displays.screens()) {
        if (screen.displayID) {
            ids.push_back(*screen.displayID);
        } else {
            ui::SystemEventManager::shared()->send(ui::SystemEventType::error,
                "Demo Package is configured to present screensavers on all available displays but none were found.");
        }
    }
    return ids;
}

ScreenSaverDisplays::ScreenSaverDisplays(
    std::shared_ptr<gtk::DisplayProvider> displays, ControllerFactory makeController, WillShow willShow)
    : displays_(displays ? std::move(displays) : gtk::DisplayProvider::system())
    , makeController_(std::move(makeController))
    , willShow_(std::move(willShow))
{
}

void ScreenSaverDisplays::showScreenSavers()
{
    screensavers_.clear();
    order_.clear();
    auto ids = screenSaverDisplayIDs(ScreenSaverDisplayChoice::builtInDisplay, *displays_);
    if (!ids) {
        ids = screenSaverDisplayIDs(ScreenSaverDisplayChoice::allScreens, *displays_);
    }
    for (gtk::DisplayID display : ids.value_or(std::vector<gtk::DisplayID>{})) {
        auto controller = makeController_ ? makeController_(display) : nullptr;
        if (!controller) {
            continue;
        }
        if (willShow_) {
            willShow_(*controller);
        }
        controller->showWindow();
        if (!screensavers_.contains(display)) {
            order_.push_back(display);
        }
        screensavers_[display] = std::move(controller);
    }
}

void ScreenSaverDisplays::closeScreenSavers()
{
    const auto order = std::exchange(order_, {});
    auto table = std::exchange(screensavers_, {});
    const bool played = !table.empty();
    for (gtk::DisplayID display : order) {
        if (auto found = table.find(display); found != table.end()) {
            found->second->close();
        }
    }
    // The clip's frames were made and freed by the pipeline's streaming threads, whose heaps keep
    // that memory for their next blocks; new threads play the next spell. Once they have ended,
    // the memory goes back to the system, or a unit idling for weeks keeps more of it spell
    // after spell.
    static bool releasePending = false; // main thread only
    if (played && !releasePending) {
        releasePending = true;
        platform::DispatchQueue::main().asyncAfter(heapReleaseDelay, [] {
            releasePending = false;
            platform::releaseFreeHeapMemory();
        });
    }
}

void ScreenSaverDisplays::raiseScreenSavers()
{
    for (gtk::DisplayID display : order_) {
        if (auto found = screensavers_.find(display); found != screensavers_.end()) {
            found->second->raiseWindow();
        }
    }
}

} // namespace vitrane::app
