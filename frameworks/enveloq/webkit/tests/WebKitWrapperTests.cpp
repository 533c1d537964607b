#include <gtest/gtest.h>

#include <webkit/webkit.h>

#include "enveloq/WebKitWrapper.h"
#include "platform/support/GLibPointers.h"

using enveloq::WebKitWrapper;
using platform::GObjectPtr;

TEST(WebKitWrapper, ConfigurePreferencesTurnsSwitchesOnAndNeverOff)
{
    struct Row {
        bool extrasBefore;
        bool asDebug;
        bool extrasAfter;
    };
    for (const Row& row :
        {Row{false, false, false}, Row{true, false, true}, Row{false, true, true}, Row{true, true, true}}) {
        GObjectPtr<WebKitSettings> settings(webkit_settings_new());
        webkit_settings_set_enable_developer_extras(settings.get(), row.extrasBefore);
        ASSERT_FALSE(webkit_settings_get_enable_write_console_messages_to_stdout(settings.get()));

        WebKitWrapper::configurePreferences(settings.get(), row.asDebug);
        EXPECT_TRUE(webkit_settings_get_enable_write_console_messages_to_stdout(settings.get()));
        EXPECT_EQ(webkit_settings_get_enable_developer_extras(settings.get()), row.extrasAfter)
            << "before " << row.extrasBefore << ", debug " << row.asDebug;
    }
    WebKitWrapper::configurePreferences(nullptr, true);
}
