#include <gtest/gtest.h>

#include <gio/gio.h>

#include <string>

#include "foundation/coding/Coding.h"
#include "platform/support/GLibPointers.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/web/WebEvents.h"

using namespace vitrane::ui;

namespace {

template <typename T> std::string written(const T& value)
{
    auto json = foundation::coding::encode(value);
    EXPECT_TRUE(json.isSuccess());
    return json.isSuccess() ? json.value() : std::string();
}

} // namespace

TEST(WebEvents, AreWrittenInTheirJSONFormsAndReadBackEqual)
{
    EXPECT_EQ(written(AccessibilitySettingsEvent()),
        R"({"action":"accessibilitySettings","params":{"isScreenReaderEnabled":false,"isReduceMotionEnabled":false,)"
        R"("isSmartInvertEnabled":false,"uiContentSizeCategory":"unspecified"}})");
    EXPECT_EQ(written(LifecycleEvent({"viewDidAppear", "0A1B"})),
        R"({"action":"lifecycleEvent","params":{"event":"viewDidAppear","viewID":"0A1B"}})");
    EXPECT_EQ(written(LifecycleEvent({"didPresentScreensaver", std::nullopt})),
        R"({"action":"lifecycleEvent","params":{"event":"didPresentScreensaver"}})")
        << "no view identifier, no key";

    AccessibilitySettingsEvent changed;
    changed.action = "somethingElse";
    changed.params = {true, true, false, "large"};
    EXPECT_EQ(written(changed).rfind(R"({"action":"somethingElse",)", 0), 0u);
    testsupport::expectRoundTrip(changed);
    testsupport::expectRoundTrip(LifecycleEvent({"viewDidDisappear", "ID"}));
    testsupport::expectRoundTrip(LifecycleEvent({"applicationWillTerminate", std::nullopt}));
}

TEST(WebEvents, ReadingNeedsEveryKeyButTheViewIdentifier)
{
    const auto lifecycle = testsupport::decoded<LifecycleEvent>(
        R"({"action":"lifecycleEvent","params":{"event":"viewDidAppear","viewID":null},"extra":1})");
    EXPECT_EQ(lifecycle, LifecycleEvent({"viewDidAppear", std::nullopt}));

    const char* failing[] = {
        R"({"action":"lifecycleEvent","params":{"viewID":"A"}})",
        R"({"params":{"event":"viewDidAppear"}})",
        R"({"action":null,"params":{"event":"viewDidAppear"}})",
        R"({"action":"lifecycleEvent","params":{"event":3}})",
    };
    for (const char* json : failing)
        EXPECT_TRUE(testsupport::failsToDecode<LifecycleEvent>(json)) << json;

    const char* failingSettings[] = {
        R"({"action":"accessibilitySettings","params":{"isScreenReaderEnabled":false,"isReduceMotionEnabled":false,)"
        R"("isSmartInvertEnabled":false}})",
        R"({"action":"accessibilitySettings","params":{"isScreenReaderEnabled":"no","isReduceMotionEnabled":false,)"
        R"("isSmartInvertEnabled":false,"uiContentSizeCategory":"unspecified"}})",
        R"({"action":"accessibilitySettings"})",
    };
    for (const char* json : failingSettings)
        EXPECT_TRUE(testsupport::failsToDecode<AccessibilitySettingsEvent>(json)) << json;

    EXPECT_EQ(foundation::fromRawValue<LifecycleEventKind>("applicationWillTerminate"),
        LifecycleEventKind::applicationWillTerminate);
    EXPECT_FALSE(foundation::fromRawValue<LifecycleEventKind>("ApplicationWillTerminate"));
    EXPECT_EQ(foundation::allCases<LifecycleEventKind>().size(), 5u);
}

TEST(WebEvents, TheAccessibilitySettingsEventCarriesTheDesktopSettingsOfItsMoment)
{
    ASSERT_STREQ(std::getenv("GSETTINGS_BACKEND"), "memory") << "the test writes settings: memory only";
    const auto before = AccessibilitySettingsEvent::current();
    platform::GObjectPtr<GSettings> applications(g_settings_new("org.gnome.desktop.a11y.applications"));
    platform::GObjectPtr<GSettings> interface(g_settings_new("org.gnome.desktop.interface"));
    g_settings_set_boolean(applications.get(), "screen-reader-enabled", TRUE);
    g_settings_set_boolean(interface.get(), "enable-animations", FALSE);
    const auto after = AccessibilitySettingsEvent::current();

    EXPECT_EQ(before.params, AccessibilitySettingsModel());
    EXPECT_EQ(after.action, "accessibilitySettings");
    EXPECT_EQ(after.params, (AccessibilitySettingsModel{true, true, false, "unspecified"}));
}
