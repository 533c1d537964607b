// The device authorisation's outside input (the first byte picks): '0' an authenticate answer,
// '1' stored credentials, '2' a sign-on answer (the next byte its type, the rest its ticket). What
// is written reads back equal.
#include "app/server/AuthTokenSettings.h"
#include "app/server/AuthorizationManager.h"
#include "app/server/KeyloomBrimholdManager.h"
#include "foundation/extensions/Base64.h"
#include "fuzz/FuzzSupport.h"
#include "platform/support/UTF8.h"

namespace {

void authenticateAnswer(std::string_view text)
{
    using vitrane::app::QVXAuthenticationResponse;
    const auto decoded = foundation::coding::decode<QVXAuthenticationResponse>(text);
    if (decoded.isFailure())
        return;
    const auto written = foundation::coding::encode(decoded.value());
    fuzz::check(written.isSuccess(), "a read answer writes");
    const auto again = foundation::coding::decode<QVXAuthenticationResponse>(written.value());
    fuzz::check(again.isSuccess(), "a written answer reads");
    const auto rewritten = foundation::coding::encode(again.value());
    fuzz::check(rewritten.isSuccess() && rewritten.value() == written.value(), "the answer reads back equal");
}

void storedCredentials(std::string_view text)
{
    using vitrane::app::AuthTokenSettings;
    const auto settings = AuthTokenSettings::decoded(text);
    if (!settings)
        return;
    const auto written = settings->encoded();
    if (!written) {
        fuzz::check(!std::isfinite(settings->time), "only a time JSON cannot hold fails to write");
        return;
    }
    fuzz::check(AuthTokenSettings::decoded(*written) == settings, "the credentials read back equal");
}

void signOnAnswer(std::string_view bytes)
{
    using vitrane::app::KeyloomBrimholdManager;
    if (bytes.empty())
        return;
    const int authType = static_cast<unsigned char>(bytes.front()) % 2;
    const std::string ticket(bytes.substr(1));
    const auto used = KeyloomBrimholdManager::decodeTicket(ticket, authType);
    if (authType != 0 || used == ticket) {
        fuzz::check(authType == 0 || used == ticket, "only type 0 is decoded");
    } else {
        fuzz::check(platform::isValidUTF8(used), "a decoded ticket is UTF-8");
        // Base64 whose last character carries bits the bytes do not use ("QR==" for "QQ==") is
        // read as the bytes it gives, as the standard lets a decoder do: the sign-on service
        // decides its tickets' text. The same bytes come from the canonical form.
        fuzz::check(KeyloomBrimholdManager::decodeTicket(foundation::base64Encoded(used), 0) == used,
            "a decoded ticket is the ticket the canonical form gives");
    }
    const auto result = KeyloomBrimholdManager::readResponse({.serviceTicket = ticket, .authType = authType});
    const auto* session = std::get_if<KeyloomBrimholdManager::AuthenticationSession>(&result);
    fuzz::check(session && session->serviceTicket == used && session->userName == "UNKNOWN_USER",
        "an answer with a ticket is a session");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto rest = fuzz::text(data + 1, size - 1);
    switch (data[0]) {
    case '0':
        authenticateAnswer(rest);
        break;
    case '1':
        storedCredentials(rest);
        break;
    case '2':
        signOnAnswer(rest);
        break;
    default:
        break;
    }
    return 0;
}
