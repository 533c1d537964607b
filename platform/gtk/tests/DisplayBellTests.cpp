#include <gtest/gtest.h>

#include "platform/gtk/Gtk.h"
#include "platform/system/AlertSound.h"

// Run in a process of its own (CTest runs each suite in one): GTK opens its display once.
TEST(DisplayBell, OpeningTheDisplayInstallsTheBellAsTheAlertSound)
{
    const platform::AlertSound* silent = &platform::AlertSound::current();
    ASSERT_TRUE(platform::gtk::initializeGtk());
    EXPECT_NE(&platform::AlertSound::current(), silent);
    platform::AlertSound::current().play();
}
