#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/accessibility/AccessibilitySettings.h"
#include "platform/reactive/Cancellable.h"
#include "platform/support/GLibPointers.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

using platform::AccessibilitySettings;
using platform::GObjectPtr;
using testsupport::runMainLoopUntil;

namespace {

// Writes a desktop setting as a settings panel would: through a settings object of its own.
void writeFlag(const char* schema, const char* key, bool value)
{
    GObjectPtr<GSettings> settings(g_settings_new(schema));
    g_settings_set_boolean(settings.get(), key, value);
}

void setScreenReader(bool on)
{
    writeFlag("org.gnome.desktop.a11y.applications", "screen-reader-enabled", on);
}

void setAnimations(bool on)
{
    writeFlag("org.gnome.desktop.interface", "enable-animations", on);
}

void setHighContrast(bool on)
{
    writeFlag("org.gnome.desktop.a11y.interface", "high-contrast", on);
}

} // namespace

TEST(AccessibilitySettings, ReadsTheDesktopSettingsAndFollowsTheirChanges)
{
    ASSERT_STREQ(std::getenv("GSETTINGS_BACKEND"), "memory") << "the tests write settings: memory only";
    AccessibilitySettings settings;
    EXPECT_FALSE(settings.isScreenReaderEnabled());
    EXPECT_FALSE(settings.isReduceMotionEnabled());
    EXPECT_FALSE(settings.isInvertColorsEnabled());

    std::vector<bool> screenReader;
    std::vector<bool> reduceMotion;
    int displayOptions = 0;
    platform::Cancellables subscriptions;
    subscriptions.push_back(settings.screenReaderEnabled().sink([&](bool on) { screenReader.push_back(on); }));
    subscriptions.push_back(settings.reduceMotionEnabled().sink([&](bool on) { reduceMotion.push_back(on); }));
    subscriptions.push_back(settings.displayOptionsChanged().sink([&](platform::Void) { ++displayOptions; }));
    EXPECT_EQ(screenReader, std::vector<bool>{false}) << "the current value comes first";
    EXPECT_EQ(reduceMotion, std::vector<bool>{false});

    setScreenReader(true);
    ASSERT_TRUE(runMainLoopUntil([&] { return screenReader.size() == 2; }));
    EXPECT_TRUE(settings.isScreenReaderEnabled());
    EXPECT_EQ(displayOptions, 0) << "a screen reader is no display option";

    // Reduced motion is the desktop's animations switched off.
    setAnimations(false);
    ASSERT_TRUE(runMainLoopUntil([&] { return reduceMotion.size() == 2 && displayOptions == 1; }));
    EXPECT_TRUE(reduceMotion.back());
    EXPECT_TRUE(settings.isReduceMotionEnabled());

    setHighContrast(true);
    ASSERT_TRUE(runMainLoopUntil([&] { return displayOptions == 2; }));

    // Writing the value a setting has is no change; the next real change comes alone.
    setScreenReader(true);
    setScreenReader(false);
    ASSERT_TRUE(runMainLoopUntil([&] { return screenReader.size() >= 3; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(screenReader, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(settings.isScreenReaderEnabled());

    setAnimations(true);
    setHighContrast(false);
    ASSERT_TRUE(runMainLoopUntil([&] { return displayOptions == 4; }));
    EXPECT_EQ(reduceMotion, (std::vector<bool>{false, true, false}));
}

TEST(AccessibilitySettings, WithoutTheDesktopSchemasEverySettingIsOff)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process that finds no schemas: GSettings would end it on a missing schema.
    EXPECT_EXIT(
        {
            testsupport::TempFolder empty;
            setenv("XDG_DATA_DIRS", empty.path().c_str(), 1);
            setenv("XDG_DATA_HOME", empty.path().c_str(), 1);
            unsetenv("GSETTINGS_SCHEMA_DIR");
            AccessibilitySettings settings;
            bool last = true;
            auto subscription = settings.reduceMotionEnabled().sink([&](bool on) { last = on; });
            const bool off = !settings.isScreenReaderEnabled() && !settings.isReduceMotionEnabled() && !last
                && !AccessibilitySettings::readScreenReaderEnabled()
                && !AccessibilitySettings::setScreenReaderEnabled(true);
            std::exit(off ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(AccessibilitySettings, ScreenReaderSettingWrittenFromAnyThread)
{
    ASSERT_STREQ(std::getenv("GSETTINGS_BACKEND"), "memory") << "the tests write settings: memory only";
    AccessibilitySettings settings;
    std::vector<bool> screenReader;
    platform::Cancellables subscriptions;
    subscriptions.push_back(settings.screenReaderEnabled().sink([&](bool on) { screenReader.push_back(on); }));

    bool written = false;
    std::thread([&] { written = AccessibilitySettings::setScreenReaderEnabled(true); }).join();
    EXPECT_TRUE(written);
    EXPECT_TRUE(AccessibilitySettings::readScreenReaderEnabled());
    EXPECT_TRUE(settings.isScreenReaderEnabled());
    ASSERT_TRUE(runMainLoopUntil([&] { return screenReader.size() == 2; })) << "watchers hear the change";
    EXPECT_TRUE(screenReader.back());

    EXPECT_TRUE(AccessibilitySettings::setScreenReaderEnabled(false));
    EXPECT_FALSE(AccessibilitySettings::readScreenReaderEnabled());
}
