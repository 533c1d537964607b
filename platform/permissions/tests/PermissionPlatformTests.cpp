#include <gtest/gtest.h>

#include <chrono>

#include <gio/gio.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/permissions/PermissionPlatform.h"
#include "testsupport/DBusStandIn.h"
#include "testsupport/MainLoop.h"

namespace pp = platform::permissions;

namespace {

// A result handed over by a completion that may run on another thread.
template <typename T> class HandOver {
public:
    void set(T value)
    {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    std::optional<T> get() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<T> value_;
};

const char* kBlueZIntrospection = R"XML(
<node>
  <interface name="org.freedesktop.DBus.ObjectManager">
    <method name="GetManagedObjects"><arg type="a{oa{sa{sv}}}" direction="out"/></method>
    <signal name="InterfacesAdded"><arg type="o"/><arg type="a{sa{sv}}"/></signal>
  </interface>
</node>)XML";

const char* kNotificationsIntrospection = R"XML(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)XML";

const char* kAvahiIntrospection = R"XML(
<node>
  <interface name="org.freedesktop.Avahi.Server">
    <method name="ServiceBrowserNew">
      <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="o" direction="out"/>
    </method>
  </interface>
</node>)XML";

// BlueZ's object tree: the root, and an adapter while `adapters` says so.
GVariant* managedObjects(bool adapter)
{
    GVariantBuilder objects;
    g_variant_builder_init(&objects, G_VARIANT_TYPE("a{oa{sa{sv}}}"));
    if (adapter) {
        GVariantBuilder interfaces;
        g_variant_builder_init(&interfaces, G_VARIANT_TYPE("a{sa{sv}}"));
        g_variant_builder_add(
            &interfaces, "{s@a{sv}}", "org.bluez.Adapter1", g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
        g_variant_builder_add(&objects, "{o@a{sa{sv}}}", "/org/bluez/hci0", g_variant_builder_end(&interfaces));
    }
    return g_variant_new("(@a{oa{sa{sv}}})", g_variant_builder_end(&objects));
}

std::string bus()
{
    return testsupport::DBusStandIn::sessionBusAddress();
}

} // namespace

TEST(PermissionPlatformAdapters, BlueZAdapterMeansAllowedAndItsChangesAreStateUpdates)
{
    ASSERT_FALSE(bus().empty());
    auto platform = pp::makeBlueZPermissionPlatform(bus());
    EXPECT_EQ(platform->authorization(), pp::BluetoothAuthorization::restricted); // no BlueZ

    auto adapter = std::make_shared<std::atomic<bool>>(false);
    testsupport::DBusStandIn bluez("org.bluez", kBlueZIntrospection);
    bluez.addObject("/", "org.freedesktop.DBus.ObjectManager");
    bluez.setMethod("org.freedesktop.DBus.ObjectManager", "GetManagedObjects",
        [adapter](const std::string&, GVariant*) { return managedObjects(*adapter); });
    ASSERT_TRUE(bluez.start());
    EXPECT_EQ(platform->authorization(), pp::BluetoothAuthorization::restricted); // no adapter

    int updates = 0;
    auto watch = platform->watch([&] { ++updates; });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return updates == 1; }));
    *adapter = true;
    // The watch's match rule reaches the bus a moment after the watch starts: a signal sent
    // before it is not routed to the watch, so the adapter keeps announcing itself until heard.
    const auto announce = [&](const char* path) {
        bluez.emitSignal("/", "org.freedesktop.DBus.ObjectManager", "InterfacesAdded",
            g_variant_new("(o@a{sa{sv}})", path, g_variant_new_array(G_VARIANT_TYPE("{sa{sv}}"), nullptr, 0)));
    };
    auto nextAnnouncement = std::chrono::steady_clock::now();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        if (updates < 2 && std::chrono::steady_clock::now() >= nextAnnouncement) {
            announce("/org/bluez/hci0");
            nextAnnouncement += std::chrono::milliseconds(50);
        }
        return updates >= 2;
    }));
    EXPECT_EQ(platform->authorization(), pp::BluetoothAuthorization::allowedAlways);

    // Signals already sent may still arrive; once the watch is gone nothing more does.
    watch.reset();
    testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    const int heard = updates;
    announce("/org/bluez/hci1");
    testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(updates, heard);
}

TEST(PermissionPlatformAdapters, AnsweringNotificationServerAuthorizes)
{
    ASSERT_FALSE(bus().empty());
    auto platform = pp::makeNotificationServerPermissionPlatform(bus());
    auto settings = [&] {
        HandOver<std::optional<pp::NotificationAuthorization>> answer;
        platform->requestSettings([&](std::optional<pp::NotificationAuthorization> value) { answer.set(value); });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return answer.get().has_value(); }));
        return answer.get().value_or(std::nullopt);
    };
    EXPECT_EQ(settings(), pp::NotificationAuthorization::notDetermined);

    testsupport::DBusStandIn server("org.freedesktop.Notifications", kNotificationsIntrospection);
    server.addObject("/org/freedesktop/Notifications", "org.freedesktop.Notifications");
    server.setMethod("org.freedesktop.Notifications", "GetServerInformation",
        [](const std::string&, GVariant*) { return g_variant_new("(ssss)", "stand-in", "test", "1", "1.2"); });
    ASSERT_TRUE(server.start());
    EXPECT_EQ(settings(), pp::NotificationAuthorization::authorized);

    HandOver<bool> granted;
    platform->requestAuthorization([&](bool value, std::optional<pp::PlatformError> error) {
        EXPECT_FALSE(error.has_value());
        granted.set(value);
    });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return granted.get().has_value(); }));
    EXPECT_TRUE(*granted.get());
}

TEST(PermissionPlatformAdapters, AvahiBrowseReadyOrDaemonGone)
{
    ASSERT_FALSE(bus().empty());
    auto platform = pp::makeAvahiPermissionPlatform(bus());
    struct Seen {
        pp::BrowserState state;
        std::optional<int> code;
    };
    auto browse = [&](std::vector<Seen>& seen) {
        auto browser = platform->makeBrowser("_skr-multipeer._tcp");
        EXPECT_EQ(browser->state(), pp::BrowserState::setup);
        browser->setStateHandler([&seen](pp::BrowserState state, std::optional<pp::PlatformError> error) {
            seen.push_back({state, error ? std::optional<int>(error->code) : std::nullopt});
        });
        browser->start();
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return !seen.empty(); }));
        return browser;
    };

    std::vector<Seen> gone;
    auto first = browse(gone);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].state, pp::BrowserState::failed);
    EXPECT_EQ(gone[0].code, pp::kDnsServiceDaemonGone);

    auto requested = std::make_shared<HandOver<std::string>>(); // set on the stand-in's thread
    testsupport::DBusStandIn avahi("org.freedesktop.Avahi", kAvahiIntrospection);
    avahi.addObject("/", "org.freedesktop.Avahi.Server");
    avahi.setMethod("org.freedesktop.Avahi.Server", "ServiceBrowserNew", [requested](const std::string&, GVariant* in) {
        const char* type = nullptr;
        g_variant_get_child(in, 2, "&s", &type);
        requested->set(type);
        return g_variant_new("(o)", "/Client1/ServiceBrowser1");
    });
    ASSERT_TRUE(avahi.start());
    std::vector<Seen> ready;
    auto second = browse(ready);
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].state, pp::BrowserState::ready);
    EXPECT_EQ(second->state(), pp::BrowserState::ready);
    EXPECT_EQ(requested->get(), "_skr-multipeer._tcp");

    second->cancel();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return ready.size() == 2; }));
    EXPECT_EQ(ready[1].state, pp::BrowserState::cancelled);
}
