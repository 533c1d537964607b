#include "testsupport/DeviceManagementStandIn.h"

#include <gio/gio.h>

#include "testsupport/DBusStandIn.h"

namespace testsupport {

std::string DeviceManagementStandIn::Message::text(const std::string& key) const
{
    const auto found = entries.find(key);
    if (found == entries.end())
        return {};
    const auto* value = std::get_if<std::string>(&found->second);
    return value ? *value : std::string();
}

DeviceManagementStandIn::DeviceManagementStandIn(
    std::string busName, std::string path, std::string interface, std::string method, Script script)
    : busName_(std::move(busName))
    , path_(std::move(path))
    , interface_(std::move(interface))
    , method_(std::move(method))
    , script_(std::move(script))
{
}

std::unique_ptr<DeviceManagementStandIn> DeviceManagementStandIn::storeDemoDaemon(Script script)
{
    return std::unique_ptr<DeviceManagementStandIn>(new DeviceManagementStandIn(
        "com.vastel.pellinord", "/com/vastel/pellinord", "com.vastel.pellinord", "Message", std::move(script)));
}

std::unique_ptr<DeviceManagementStandIn> DeviceManagementStandIn::quib(std::string status)
{
    return std::unique_ptr<DeviceManagementStandIn>(new DeviceManagementStandIn("com.kradmont.demo.Quib-XPC",
        "/com/kradmont/demo/Quib", "com.kradmont.demo.Quib", "ZudStatus", [status](const Message&) {
            return Reply::dictionary({{"Status", status}});
        }));
}

DeviceManagementStandIn::~DeviceManagementStandIn() = default;

bool DeviceManagementStandIn::start()
{
    const std::string introspection = "<node><interface name='" + interface_ + "'><method name='" + method_
        + "'><arg type='a{sv}' direction='in'/><arg type='a{sv}' direction='out'/></method></interface></node>";
    service_ = std::make_unique<DBusStandIn>(busName_, introspection);
    service_->addObject(path_, interface_);
    service_->setMethod(
        interface_, method_, [this](const std::string&, GVariant* parameters) { return answer(parameters); });
    return service_->start();
}

void DeviceManagementStandIn::leave()
{
    service_.reset();
}

void DeviceManagementStandIn::setScript(Script script)
{
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

GVariant* DeviceManagementStandIn::answer(GVariant* parameters)
{
    Message message;
    GVariant* dictionary = g_variant_get_child_value(parameters, 0);
    GVariantIter iterator;
    g_variant_iter_init(&iterator, dictionary);
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_next(&iterator, "{&sv}", &key, &value)) {
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
            message.entries[key] = static_cast<bool>(g_variant_get_boolean(value));
        else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
            message.entries[key] = std::string(g_variant_get_string(value, nullptr));
        g_variant_unref(value);
    }
    g_variant_unref(dictionary);

    Script script;
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
        script = script_;
    }
    received_.notify_all();
    const Reply reply = script ? script(message) : Reply::error();
    switch (reply.kind) {
    case Reply::Kind::error:
        return nullptr;
    case Reply::Kind::otherType:
        return g_variant_new("(s)", "not a dictionary");
    case Reply::Kind::dictionary:
        break;
    }
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    for (const auto& [name, item] : reply.entries) {
        if (const auto* flag = std::get_if<bool>(&item))
            g_variant_builder_add(&builder, "{sv}", name.c_str(), g_variant_new_boolean(*flag));
        else
            g_variant_builder_add(
                &builder, "{sv}", name.c_str(), g_variant_new_string(std::get<std::string>(item).c_str()));
    }
    return g_variant_new("(a{sv})", &builder);
}

std::vector<DeviceManagementStandIn::Message> DeviceManagementStandIn::messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

std::size_t DeviceManagementStandIn::count(const std::string& key, const std::string& value) const
{
    std::lock_guard lock(mutex_);
    std::size_t found = 0;
    for (const auto& message : messages_)
        found += message.text(key) == value ? 1 : 0;
    return found;
}

bool DeviceManagementStandIn::waitForMessages(std::size_t count, std::chrono::milliseconds deadline) const
{
    std::unique_lock lock(mutex_);
    return received_.wait_for(lock, deadline, [&] { return messages_.size() >= count; });
}

} // namespace testsupport
