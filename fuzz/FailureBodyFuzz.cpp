// A failed request's body as the request manager reads it: the server's message is the body's
// string "message", an expired access key is recognised only with "Unauthorized" and that very
// message, and the logged answer is UTF-8 with no known secret key's value left in it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <glib.h>

#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "foundation/json/JSON.h"
#include "foundation/network/LogSettings.h"
#include "foundation/network/TolvarNetworkError.h"
#include "fuzz/FuzzSupport.h"

namespace {

// True when no known secret key at any depth holds anything but the empty text.
bool secretsHidden(const boost::json::value& value)
{
    if (const auto* object = value.if_object()) {
        for (const auto& [key, member] : *object) {
            for (const auto& secret : foundation::network::LogSettings::knownSecretBodyKeys())
                if (key == secret && !(member.is_string() && member.get_string().empty()))
                    return false;
            if (!secretsHidden(member))
                return false;
        }
    } else if (const auto* array = value.if_array()) {
        for (const auto& member : *array)
            if (!secretsHidden(member))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vitrane::core::NetworkRequestManager;
    const foundation::network::Response response(401, std::vector<std::uint8_t>(data, data + size));
    const auto error = foundation::network::TolvarNetworkError::statusCode(response);

    const auto message = vitrane::core::Endpoint::serverMessage(error);
    const auto parsed = foundation::JSON::object(std::span<const std::uint8_t>(data, size));
    if (message) {
        const auto* object = parsed ? parsed->if_object() : nullptr;
        const auto* member = object ? object->if_contains("message") : nullptr;
        fuzz::check(member && member->is_string() && member->get_string() == *message,
            "the server's message is the body's string \"message\"");
    }
    if (NetworkRequestManager::isAccessKeyExpired(response))
        fuzz::check(message == std::string(vitrane::core::accessKeyExpiredMessage),
            "an expired access key carries its message");

    const auto logged = NetworkRequestManager::receivedResponseLogMessage(response);
    fuzz::check(logged.starts_with("Received response: "), "the log line names itself");
    std::string withoutNul = logged;
    std::replace(withoutNul.begin(), withoutNul.end(), '\0', ' ');
    fuzz::check(
        g_utf8_validate(withoutNul.data(), static_cast<gssize>(withoutNul.size()), nullptr), "the log line is UTF-8");
    if (parsed && (parsed->is_object() || parsed->is_array())) {
        const auto shown = foundation::JSON::object(std::string_view(logged).substr(19));
        fuzz::check(shown && secretsHidden(*shown), "no known secret is shown");
    }
    return 0;
}
