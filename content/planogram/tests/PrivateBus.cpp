#include "content/planogram/tests/PrivateBus.h"

#include <gio/gio.h>

namespace vitrane::core::testing {

PrivateBus::PrivateBus()
    : bus_(g_test_dbus_new(G_TEST_DBUS_NONE))
{
    g_test_dbus_up(bus_);
    const gchar* address = g_test_dbus_get_bus_address(bus_);
    address_ = address ? address : "";
}

PrivateBus::~PrivateBus()
{
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
}

} // namespace vitrane::core::testing
