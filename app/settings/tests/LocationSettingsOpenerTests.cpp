// The General tab's location button: the settings address through the desktop's handler of its
// scheme (handlers of the test's own), else the desktop's settings panel started as a program with
// its arguments, else nothing. Each suite runs in a process of its own: GLib reads the handlers'
// folders once per process.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings/LocationSettingsOpener.h"
#include "platform/system/UrlOpener.h"
#include "testsupport/MainLoop.h"
#include "testsupport/SchemeHandlers.h"
#include "testsupport/TempFolder.h"

using vitrane::app::LocationSettingsOpener;
using vitrane::app::LocationSettingsOutcome;
using vitrane::app::locationSettingsAddress;

TEST(LocationSettingsAddress, TheSchemesHandlerIsGivenTheAddressAndNoPanelStarts)
{
    const testsupport::SchemeHandlers handlers({"x-vastel.systempreferences"});
    testsupport::TempFolder folder{"location-settings"};
    LocationSettingsOpener opener;
    opener.panelProgram = "panel";
    opener.searchPath = folder.path().string(); // holds no panel: it is never looked for anyway
    EXPECT_EQ(vitrane::app::openLocationSettings(opener), LocationSettingsOutcome::openedAddress);
    EXPECT_EQ(handlers.waitForOpened(1), std::vector<std::string>{std::string(locationSettingsAddress)});
}

namespace {

// A stand-in settings panel: writes each argument it is given as one line, into a file beside it.
class LocationSettingsPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        script_ = folder_.path() / "settings-panel";
        std::ofstream(script_) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (folder_.path() / "args.tmp").string()
                               << "\"\nmv \"" << (folder_.path() / "args.tmp").string() << "\" \""
                               << arguments().string() << "\"\n";
        std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
    }
    std::filesystem::path arguments() const { return folder_.path() / "args.txt"; }
    std::vector<std::string> readArguments() const
    {
        std::vector<std::string> lines;
        std::ifstream input(arguments());
        for (std::string line; std::getline(input, line);)
            lines.push_back(line);
        return lines;
    }

    // Handlers for another scheme only: the settings address has none.
    const testsupport::SchemeHandlers handlers_{{"https"}};
    testsupport::TempFolder folder_{"location-settings"};
    std::filesystem::path script_;
};

} // namespace

TEST_F(LocationSettingsPanel, WithoutAHandlerTheInstalledPanelStartsWithItsArgumentsElseNothingHappens)
{
    ASSERT_FALSE(platform::UrlOpener::system()->canOpen(std::string(locationSettingsAddress)));
    LocationSettingsOpener opener;
    opener.panelProgram = "settings-panel";
    opener.panelArguments = {"location", "a b; touch /tmp/never"};
    opener.searchPath = "/nonexistent:" + folder_.path().string();
    EXPECT_EQ(vitrane::app::openLocationSettings(opener), LocationSettingsOutcome::startedPanel);
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return std::filesystem::exists(arguments()); }, std::chrono::seconds(20)));
    // Each argument arrives whole: no shell splits or runs anything.
    EXPECT_EQ(readArguments(), (std::vector<std::string>{"location", "a b; touch /tmp/never"}));
    EXPECT_FALSE(std::filesystem::exists("/tmp/never"));

    opener.panelProgram = "no-such-panel";
    EXPECT_EQ(vitrane::app::openLocationSettings(opener), LocationSettingsOutcome::nothing);
    opener.panelProgram = script_.string(); // a path is no program name
    EXPECT_EQ(vitrane::app::openLocationSettings(opener), LocationSettingsOutcome::nothing);
    opener.panelProgram = "settings-panel";
    opener.searchPath = "/nonexistent";
    EXPECT_EQ(vitrane::app::openLocationSettings(opener), LocationSettingsOutcome::nothing);
}
