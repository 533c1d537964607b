#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdlib>

#include "enveloq/AccessSwitchWrapper.h"
#include "platform/support/GLibPointers.h"

using enveloq::AccessSwitchWrapper;
using platform::GObjectPtr;

namespace {

constexpr const char* applicationsSchema = "org.gnome.desktop.a11y.applications";
constexpr const char* screenReaderKey = "screen-reader-enabled";

// The setting as the desktop's own settings panel sees it: through a settings object of its own.
bool desktopScreenReader()
{
    GObjectPtr<GSettings> settings(g_settings_new(applicationsSchema));
    return g_settings_get_boolean(settings.get(), screenReaderKey);
}

void setDesktopScreenReader(bool on)
{
    GObjectPtr<GSettings> settings(g_settings_new(applicationsSchema));
    g_settings_set_boolean(settings.get(), screenReaderKey, on);
}

} // namespace

TEST(AccessSwitchWrapper, ScreenReaderSwitchIsTheDesktopSetting)
{
    ASSERT_STREQ(std::getenv("GSETTINGS_BACKEND"), "memory") << "the tests write settings: memory only";
    EXPECT_FALSE(AccessSwitchWrapper::isScreenReaderEnabled());
    EXPECT_FALSE(AccessSwitchWrapper::isScreenReaderRunning());

    AccessSwitchWrapper::setScreenReaderEnabled(true);
    EXPECT_TRUE(desktopScreenReader()) << "the key itself is written";
    EXPECT_TRUE(AccessSwitchWrapper::isScreenReaderEnabled());
    EXPECT_TRUE(AccessSwitchWrapper::isScreenReaderRunning()) << "the desktop runs its reader by the key";

    // Switched off elsewhere: both read off.
    setDesktopScreenReader(false);
    EXPECT_FALSE(AccessSwitchWrapper::isScreenReaderEnabled());
    EXPECT_FALSE(AccessSwitchWrapper::isScreenReaderRunning());

    AccessSwitchWrapper::setScreenReaderEnabled(true);
    AccessSwitchWrapper::setScreenReaderEnabled(false);
    EXPECT_FALSE(desktopScreenReader());
}
