#include "app/planogram/tests/AvahiStandIn.h"

#include <gio/gio.h>

namespace vitrane::app::testing {
namespace {

constexpr int kPaths = 8;
constexpr const char* kServerInterface = "org.freedesktop.Avahi.Server";
constexpr const char* kGroupInterface = "org.freedesktop.Avahi.EntryGroup";
constexpr const char* kBrowserInterface = "org.freedesktop.Avahi.ServiceBrowser";

const char* kAvahiIntrospection = R"XML(
<node>
  <interface name="org.freedesktop.Avahi.Server">
    <method name="EntryGroupNew"><arg type="o" direction="out"/></method>
    <method name="ServiceBrowserNew">
      <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="ResolveService">
      <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="in"/>
      <arg type="i" direction="out"/><arg type="i" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="i" direction="out"/><arg type="s" direction="out"/><arg type="q" direction="out"/>
      <arg type="aay" direction="out"/><arg type="u" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.Avahi.EntryGroup">
    <method name="AddService">
      <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="q" direction="in"/><arg type="aay" direction="in"/>
    </method>
    <method name="Commit"/>
    <method name="Free"/>
  </interface>
  <interface name="org.freedesktop.Avahi.ServiceBrowser">
    <method name="Free"/>
  </interface>
</node>)XML";

std::string groupPath(int index)
{
    return "/Client1/EntryGroup" + std::to_string(index);
}
std::string browserPath(int index)
{
    return "/Client1/ServiceBrowser" + std::to_string(index);
}

} // namespace

AvahiStandIn::AvahiStandIn(const std::string& busAddress)
    : service_("org.freedesktop.Avahi", kAvahiIntrospection)
{
    service_.addObject("/", kServerInterface);
    for (int i = 1; i <= kPaths; ++i) {
        service_.addObject(groupPath(i), kGroupInterface);
        service_.addObject(browserPath(i), kBrowserInterface);
    }
    service_.setMethod(kServerInterface, "EntryGroupNew", [this](const std::string&, GVariant*) -> GVariant* {
        std::lock_guard lock(mutex_);
        if (groupsMade_ == kPaths)
            return nullptr;
        Entry entry;
        entry.path = groupPath(++groupsMade_);
        entries_.push_back(entry);
        return g_variant_new("(o)", entry.path.c_str());
    });
    service_.setMethod(kGroupInterface, "AddService", [this](const std::string& path, GVariant* parameters) {
        gint32 interface = 0, protocol = 0;
        guint32 flags = 0;
        const gchar *name = nullptr, *type = nullptr, *domain = nullptr, *host = nullptr;
        guint16 port = 0;
        g_variant_get(parameters, "(iiu&s&s&s&sq@aay)", &interface, &protocol, &flags, &name, &type, &domain, &host,
            &port, nullptr);
        std::lock_guard lock(mutex_);
        for (auto& entry : entries_) {
            if (entry.path == path) {
                entry.name = name;
                entry.type = type;
                entry.port = port;
            }
        }
        return g_variant_new("()");
    });
    service_.setMethod(kGroupInterface, "Commit", [this](const std::string& path, GVariant*) {
        std::vector<std::pair<Entry, std::string>> news;
        {
            std::lock_guard lock(mutex_);
            for (auto& entry : entries_) {
                if (entry.path != path)
                    continue;
                entry.committed = true;
                for (const auto& [browser, type] : browsers_) {
                    if (type == entry.type)
                        news.emplace_back(entry, browser);
                }
            }
        }
        for (const auto& [entry, browser] : news)
            announce(entry, "ItemNew", browser);
        return g_variant_new("()");
    });
    service_.setMethod(kGroupInterface, "Free", [this](const std::string& path, GVariant*) {
        std::vector<std::pair<Entry, std::string>> gone;
        {
            std::lock_guard lock(mutex_);
            for (auto& entry : entries_) {
                if (entry.path != path)
                    continue;
                entry.freed = true;
                for (const auto& [browser, type] : browsers_) {
                    if (entry.committed && type == entry.type)
                        gone.emplace_back(entry, browser);
                }
            }
        }
        for (const auto& [entry, browser] : gone)
            announce(entry, "ItemRemove", browser);
        return g_variant_new("()");
    });
    service_.setMethod(
        kServerInterface, "ServiceBrowserNew", [this](const std::string&, GVariant* parameters) -> GVariant* {
            const gchar* type = nullptr;
            g_variant_get(parameters, "(ii&s&su)", nullptr, nullptr, &type, nullptr, nullptr);
            std::vector<Entry> present;
            std::string path;
            {
                std::lock_guard lock(mutex_);
                if (browsersMade_ == kPaths)
                    return nullptr;
                path = browserPath(++browsersMade_);
                browsers_.emplace_back(path, type);
                for (const auto& entry : entries_) {
                    if (entry.committed && !entry.freed && entry.type == type)
                        present.push_back(entry);
                }
            }
            for (const auto& entry : present)
                announce(entry, "ItemNew", path);
            return g_variant_new("(o)", path.c_str());
        });
    service_.setMethod(kBrowserInterface, "Free", [this](const std::string& path, GVariant*) {
        std::lock_guard lock(mutex_);
        std::erase_if(browsers_, [&](const auto& browser) { return browser.first == path; });
        return g_variant_new("()");
    });
    service_.setMethod(
        kServerInterface, "ResolveService", [this](const std::string&, GVariant* parameters) -> GVariant* {
            gint32 interface = 0, protocol = 0;
            const gchar *name = nullptr, *type = nullptr, *domain = nullptr;
            g_variant_get(parameters, "(ii&s&s&siu)", &interface, &protocol, &name, &type, &domain, nullptr, nullptr);
            std::lock_guard lock(mutex_);
            for (const auto& entry : entries_) {
                if (entry.committed && !entry.freed && entry.name == name && entry.type == type) {
                    GVariantBuilder txt;
                    g_variant_builder_init(&txt, G_VARIANT_TYPE("aay"));
                    const char record[] = "v=1";
                    g_variant_builder_add_value(
                        &txt, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, record, sizeof record - 1, 1));
                    return g_variant_new("(iissssisqaayu)", interface, protocol, name, type, domain, "localhost.local",
                        0, "127.0.0.1", entry.port, &txt, 0u);
                }
            }
            return nullptr;
        });
    ok_ = service_.start(busAddress);
}

std::vector<AvahiStandIn::Entry> AvahiStandIn::entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

void AvahiStandIn::announce(const Entry& entry, const char* signal, const std::string& browser)
{
    service_.emitSignal(browser, kBrowserInterface, signal,
        g_variant_new("(iisssu)", 2, 0, entry.name.c_str(), entry.type.c_str(), "local", 0u));
}

} // namespace vitrane::app::testing
