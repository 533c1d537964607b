#include "app/daemon/DaemonMessage.h"

#include <glib.h>

namespace vitrane::app {

bool DaemonMessage::boolean(const std::string& key) const
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return false;
    const auto* value = std::get_if<bool>(&found->second);
    return value && *value;
}

std::optional<std::string> DaemonMessage::string(const std::string& key) const
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return std::nullopt;
    const auto* value = std::get_if<std::string>(&found->second);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

GVariant* DaemonMessage::toVariant() const
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    for (const auto& [key, value] : entries_) {
        GVariant* item = std::visit(
            [](const auto& held) -> GVariant* {
                using Held = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<Held, bool>)
                    return g_variant_new_boolean(held);
                else if constexpr (std::is_same_v<Held, std::int64_t>)
                    return g_variant_new_int64(held);
                else if constexpr (std::is_same_v<Held, double>)
                    return g_variant_new_double(held);
                else
                    return g_variant_new_string(held.c_str());
            },
            value);
        g_variant_builder_add(&builder, "{sv}", key.c_str(), item);
    }
    return g_variant_builder_end(&builder);
}

std::optional<DaemonMessage> DaemonMessage::fromVariant(GVariant* dictionary)
{
    if (!dictionary || !g_variant_is_of_type(dictionary, G_VARIANT_TYPE_VARDICT))
        return std::nullopt;
    DaemonMessage message;
    GVariantIter iterator;
    g_variant_iter_init(&iterator, dictionary);
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // A repeated key keeps its last value, as a dictionary filled in order would.
    while (g_variant_iter_next(&iterator, "{&sv}", &key, &value)) {
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
            message.entries_[key] = static_cast<bool>(g_variant_get_boolean(value));
        else if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT64))
            message.entries_[key] = static_cast<std::int64_t>(g_variant_get_int64(value));
        else if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
            message.entries_[key] = static_cast<std::int64_t>(g_variant_get_int32(value));
        else if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE))
            message.entries_[key] = g_variant_get_double(value);
        else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
            message.entries_[key] = std::string(g_variant_get_string(value, nullptr));
        else
            message.entries_.erase(key);
        g_variant_unref(value);
    }
    return message;
}

std::string DaemonReply::typeName() const
{
    switch (kind) {
    case Kind::dictionary:
        return "dictionary";
    case Kind::connectionInvalid:
        return "connection invalid";
    case Kind::error:
        return "error";
    case Kind::other:
        break;
    }
    return "other";
}

} // namespace vitrane::app
