#include "app/shell/ScreenSaverDisplays.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/ScreenSaverWindowController.h"
#include "app/shell/tests/ScreenSaverTestSupport.h"
#include "platform/notifications/DistributedNotificationCenter.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace shelltests {
namespace {

using platform::gtk::DisplayID;
using vitrane::app::ScreenSaverDisplayChoice;
using vitrane::app::ScreenSaverDisplays;
using vitrane::app::ScreenSaverWindowController;
using vitrane::app::screenSaverDisplayIDs;

const std::string noBuiltIn
    = "Demo Package is configured to present screensavers on the built-in display but none was found.";
const std::string unnumbered
    = "Demo Package is configured to present screensavers on all available displays but none were found.";

TEST(ScreenSaverDisplayChoice, DisplaysAreChosenByTheTable)
{
    struct Case {
        const char* name;
        std::optional<std::vector<DisplayID>> active;
        std::vector<DisplayID> builtIn;
        std::vector<std::optional<DisplayID>> screens;
        std::optional<std::vector<DisplayID>> builtInChoice;
        std::optional<std::vector<DisplayID>> allScreens;
        std::vector<std::string> events; // of both choices, in order
    };
    const std::vector<Case> cases{
        {"built-in and external", std::vector<DisplayID>{7, 3}, {3}, {7, 3}, std::vector<DisplayID>{3},
            std::vector<DisplayID>{7, 3}, {}},
        {"none built in, two screens", std::vector<DisplayID>{1, 2}, {}, {1, 2}, std::nullopt,
            std::vector<DisplayID>{1, 2}, {noBuiltIn}},
        {"built-in active without a screen", std::vector<DisplayID>{1, 2}, {1}, {2}, std::nullopt,
            std::vector<DisplayID>{2}, {}},
        {"a screen without a number", std::vector<DisplayID>{1}, {}, {std::nullopt, 1}, std::nullopt,
            std::vector<DisplayID>{1}, {noBuiltIn, unnumbered}},
        {"no display list", std::nullopt, {1}, {1}, std::nullopt, std::vector<DisplayID>{1}, {noBuiltIn}},
        {"no screens", std::vector<DisplayID>{}, {}, {}, std::nullopt, std::vector<DisplayID>{}, {noBuiltIn}},
    };
    for (const auto& test : cases) {
        TableDisplayProvider displays;
        displays.active = test.active;
        displays.builtIn = test.builtIn;
        for (auto id : test.screens)
            displays.screenList.push_back(TableDisplayProvider::screen(id));
        const auto events = testsupport::SystemEventRecorder::errors();
        EXPECT_EQ(screenSaverDisplayIDs(ScreenSaverDisplayChoice::builtInDisplay, displays), test.builtInChoice)
            << test.name;
        EXPECT_EQ(screenSaverDisplayIDs(ScreenSaverDisplayChoice::allScreens, displays), test.allScreens) << test.name;
        EXPECT_EQ(events->messages(), test.events) << test.name;
    }
}

// The table of screensavers with real controllers on the private display.
class ScreenSaverDisplaysTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
    void TearDown() override
    {
        // Ends every screensaver still watching for input.
        for (auto& controller : made_)
            controller->closeWindow();
    }

    ScreenSaverDisplays table()
    {
        return ScreenSaverDisplays(displays_, [this](DisplayID id) {
            ScreenSaverWindowController::Collaborators collaborators;
            collaborators.displays = displays_;
            collaborators.distributedCenter = &center_;
            auto controller = ScreenSaverWindowController::make(id, collaborators);
            if (controller)
                made_.push_back(controller);
            return controller;
        });
    }

    std::shared_ptr<TableDisplayProvider> displays_ = std::make_shared<TableDisplayProvider>();
    platform::DistributedNotificationCenter center_;
    std::vector<std::shared_ptr<ScreenSaverWindowController>> made_;
};

std::vector<DisplayID> keys(const ScreenSaverDisplays::Table& table)
{
    std::vector<DisplayID> ids;
    for (const auto& [id, controller] : table)
        ids.push_back(id);
    return ids;
}

TEST_F(ScreenSaverDisplaysTest, OnlyTheBuiltInDisplayIsCoveredWhenThereIsOne)
{
    displays_->active = std::vector<DisplayID>{5, 9};
    displays_->builtIn = {9};
    displays_->screenList = {TableDisplayProvider::screen(5), TableDisplayProvider::screen(9)};
    auto screensavers = table();
    const auto events = testsupport::SystemEventRecorder::errors();
    screensavers.showScreenSavers();
    EXPECT_EQ(keys(screensavers.screensavers()), std::vector<DisplayID>{9});
    EXPECT_TRUE(events->messages().empty());
    EXPECT_TRUE(screensavers.screensavers().at(9)->window().isOpen());
}

TEST_F(ScreenSaverDisplaysTest, WithoutABuiltInDisplayEveryScreenIsCoveredInOrderAfterTheEvent)
{
    displays_->active = std::vector<DisplayID>{2, 1};
    displays_->screenList = {TableDisplayProvider::screen(2), TableDisplayProvider::screen(1)};
    auto screensavers = table();
    const auto events = testsupport::SystemEventRecorder::errors();
    screensavers.showScreenSavers();
    EXPECT_EQ(events->messages(), std::vector<std::string>{noBuiltIn});
    ASSERT_EQ(made_.size(), 2u);
    EXPECT_EQ(made_[0]->displayID(), 2u) << "screen order";
    EXPECT_EQ(made_[1]->displayID(), 1u);
    EXPECT_EQ(keys(screensavers.screensavers()), (std::vector<DisplayID>{1, 2}));
}

TEST_F(ScreenSaverDisplaysTest, ShowingTwiceDropsTheFirstControllersButLeavesTheirWindowsOpen)
{
    displays_->active = std::vector<DisplayID>{4};
    displays_->builtIn = {4};
    displays_->screenList = {TableDisplayProvider::screen(4)};
    auto screensavers = table();
    screensavers.showScreenSavers();
    const auto first = screensavers.screensavers().at(4);
    screensavers.showScreenSavers();
    const auto second = screensavers.screensavers().at(4);
    EXPECT_NE(first, second);
    EXPECT_EQ(screensavers.screensavers().size(), 1u);
    EXPECT_TRUE(first->window().isOpen()) << "dropped from the table, not closed";

    screensavers.closeScreenSavers();
    EXPECT_TRUE(screensavers.screensavers().empty());
    EXPECT_FALSE(second->window().isOpen());
    EXPECT_TRUE(first->window().isOpen());
    EXPECT_TRUE(first->isMonitoring()) << "its triggers stay until the next dismissal";

    screensavers.closeScreenSavers();
    EXPECT_TRUE(screensavers.screensavers().empty()) << "closing an empty table does nothing";
}

TEST_F(ScreenSaverDisplaysTest, AControllerThatCannotBeMadeLeavesItsDisplayUncovered)
{
    displays_->active = std::vector<DisplayID>{1, 2};
    displays_->screenList = {TableDisplayProvider::screen(1), TableDisplayProvider::screen(2)};
    ScreenSaverDisplays screensavers(displays_, [this](DisplayID id) -> std::shared_ptr<ScreenSaverWindowController> {
        if (id == 1)
            return nullptr;
        ScreenSaverWindowController::Collaborators collaborators;
        collaborators.displays = displays_;
        collaborators.distributedCenter = &center_;
        made_.push_back(ScreenSaverWindowController::make(id, collaborators));
        return made_.back();
    });
    screensavers.showScreenSavers();
    EXPECT_EQ(keys(screensavers.screensavers()), std::vector<DisplayID>{2});
}

// The toolkit's own displays on the private X server: one screen on a connector that is no
// computer's panel, so the primary monitor, that screen, stands for the built-in display and the
// screensaver covers it.
TEST_F(ScreenSaverDisplaysTest, TheToolkitListsThePrivateDisplayWithAStableNumberAsTheBuiltInOne)
{
    auto system = platform::gtk::DisplayProvider::system();
    const auto active = system->activeDisplayIDs();
    ASSERT_TRUE(active.has_value());
    ASSERT_EQ(active->size(), 1u);
    EXPECT_EQ(system->activeDisplayIDs(), active) << "the same number while the monitor stays";
    EXPECT_TRUE(system->isBuiltIn(active->front()));
    EXPECT_FALSE(system->isBuiltIn(active->front() + 1000)) << "a number no monitor carries";
    EXPECT_EQ(system->builtInDisplayID(), active->front());
    EXPECT_EQ(screenSaverDisplayIDs(ScreenSaverDisplayChoice::builtInDisplay, *system), active);
    const auto screen = system->screen(active->front());
    ASSERT_TRUE(screen.has_value());
    EXPECT_EQ(screen->frame, (platform::ui::Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(system->mainScreen(), screen);
    EXPECT_EQ(screenSaverDisplayIDs(ScreenSaverDisplayChoice::allScreens, *system), active);

    const struct {
        const char* connector;
        bool builtIn;
    } connectors[] = {{"eDP-1", true}, {"LVDS1", true}, {"DSI-2", true}, {"HDMI-1", false}, {"DP-1", false},
        {"screen", false}, {"", false}, {"edp-1", false}};
    for (const auto& c : connectors)
        EXPECT_EQ(platform::gtk::isBuiltInConnector(c.connector), c.builtIn) << c.connector;
}

} // namespace
} // namespace shelltests
