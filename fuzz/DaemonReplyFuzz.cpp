// A device-management service's reply: any bytes read as a serialised a{sv} value. What reads
// as a message is sent again and reads back equal; the bridge's reads of it never fail.
#include <glib.h>

#include <cmath>

#include "app/daemon/DaemonMessage.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool hasNaN(const vitrane::app::DaemonMessage& message)
{
    for (const auto& [key, value] : message.entries()) {
        if (const auto* real = std::get_if<double>(&value); real && std::isnan(*real))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GBytes* bytes = g_bytes_new(data, size);
    GVariant* raw = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARDICT, bytes, FALSE));
    g_bytes_unref(bytes);
    // What a bus connection delivers: a value in normal form.
    GVariant* reply = g_variant_get_normal_form(raw);
    g_variant_unref(raw);

    const auto message = vitrane::app::DaemonMessage::fromVariant(reply);
    fuzz::check(message.has_value(), "an a{sv} value reads as a message");
    (void)message->boolean("Result");
    (void)message->string("ErrorMsg");
    (void)message->string("PLNResult");

    GVariant* again = g_variant_ref_sink(message->toVariant());
    const auto reread = vitrane::app::DaemonMessage::fromVariant(again);
    fuzz::check(reread.has_value(), "a message sent reads again");
    fuzz::check(hasNaN(*message) || *reread == *message, "a message reads back equal");
    g_variant_unref(again);
    g_variant_unref(reply);
    return 0;
}
