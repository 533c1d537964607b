// The size limits a page window gives the window manager, read back from the X server: the
// description's limits, and a fixed width or height kept as the window opened.
#include <gtest/gtest.h>

#include <ostream>

#include "app/analytics/AnalyticsAppEvent.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/shell/RootViewController.h"
#include "app/shell/ScovelWindowController.h"
#include "app/shell/WindowManager.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "content/package/PackageSettings.h"
#include "content/pages/Page.h"
#include "testsupport/gtk/WindowSizeHints.h"
#include "testsupport/gtk/WindowTestSupport.h"

using namespace vitrane::app;

namespace {

struct Limits {
    int minWidth;
    int minHeight;
    int maxWidth;
    int maxHeight;
    bool operator==(const Limits&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Limits& limits)
{
    return out << limits.minWidth << "x" << limits.minHeight << " to " << limits.maxWidth << "x" << limits.maxHeight;
}

} // namespace

TEST(PageWindowLimits, FixedWidthsAndHeightsStayAsTheWindowOpened)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    testsupport::TempFolder temp{"shell-window-limits"};
    const auto folder = shelltests::copyExamplePackage(temp.path());
    auto lifecycle = Lifecycle::make({});
    WindowManager::Collaborators windows;
    windows.lifecycle = lifecycle;
    windows.logEvent = [](const AnalyticsAppEvent&) {};
    auto manager = WindowManager::make(std::move(windows));
    RootViewController::Collaborators rootCollaborators;
    rootCollaborators.lifecycle = lifecycle;
    rootCollaborators.windowManager = manager;
    rootCollaborators.checkInstalledProfiles = [](const std::function<void(bool)>& answer) { answer(false); };
    rootCollaborators.documentCollaborators = shelltests::quietDocumentCollaborators();
    auto root = RootViewController::make(std::move(rootCollaborators));
    auto document = shelltests::openDocument(folder, shelltests::quietDocumentCollaborators());
    ASSERT_TRUE(document);
    manager->setDocument(document);
    const auto& package = document->package();
    const auto landing = package->page(package->settings()->landingPage());
    std::shared_ptr<vitrane::core::Page> page;
    for (const auto& candidate : package->pages())
        if (candidate != landing)
            page = candidate;
    ASSERT_TRUE(page);

    struct Case {
        const char* name;
        bool fixedWidth;
        bool fixedHeight;
        Limits limits;
    };
    // A window of 400 x 300 that may take 200 x 250 to 600 x 500.
    for (const auto& [name, fixedWidth, fixedHeight, limits] : {
             Case{"free", false, false, {200, 250, 600, 500}},
             Case{"fixed width", true, false, {400, 250, 400, 500}},
             Case{"fixed height", false, true, {200, 300, 600, 300}},
             Case{"both fixed", true, true, {400, 300, 400, 300}},
         }) {
        SCOPED_TRACE(name);
        auto& appearance = page->settings->windowData.appearance;
        appearance.style = {vitrane::ui::WindowData::WindowStyle::titled,
            vitrane::ui::WindowData::WindowStyle::resizable};
        appearance.frame = {};
        appearance.frame.width = 400;
        appearance.frame.height = 300;
        appearance.frame.minWidth = 200;
        appearance.frame.minHeight = 250;
        appearance.frame.maxWidth = 600;
        appearance.frame.maxHeight = 500;
        appearance.frame.fixedWidth = fixedWidth;
        appearance.frame.fixedHeight = fixedHeight;
        manager->showPage(page);
        const auto found = manager->windowControllers().find(page->settings->windowData.id);
        ASSERT_NE(found, manager->windowControllers().end());
        auto* window = found->second->window();
        ASSERT_TRUE(window);
        ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
        const double scale = window->scale();
        const auto points = [scale](int pixels) { return static_cast<int>(pixels / scale); };
        Limits shown{};
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
            const XSizeHints hints = testsupport::gtk::windowSizeHints(*window);
            shown = {points(hints.min_width), points(hints.min_height), points(hints.max_width),
                points(hints.max_height)};
            return (hints.flags & PMinSize) && (hints.flags & PMaxSize) && shown == limits;
        })) << shown;
        manager->closeAllWindows();
        testsupport::drainMainLoop();
    }
    manager.reset();
    root.reset();
    document->close();
    testsupport::drainMainLoop();
}
