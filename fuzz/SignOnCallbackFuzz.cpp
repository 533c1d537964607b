// The sign-on window's outside input (the first byte picks): '0' the address the sign-on service
// redirects to, '1' a configured sign-on address the page's parameters are added to. An answer
// written back as a callback reads back equal.
#include "app/signon/SignOnCallback.h"
#include "foundation/extensions/Base64.h"
#include "fuzz/FuzzSupport.h"
#include "platform/support/UTF8.h"

namespace {

void callback(std::string_view address)
{
    using namespace vitrane::app;
    const auto answer = readSignOnCallback(address);
    fuzz::check(answer.has_value() == isSignOnCallback(address), "every address of the scheme is answered");
    if (!answer)
        return;
    fuzz::check(answer->authType == 0, "a callback's ticket is Base64");
    if (answer->error) {
        fuzz::check(!answer->serviceTicket && answer->error->code == signOnWindowErrorCode, "an error has no ticket");
        return;
    }
    if (answer->userName) {
        fuzz::check(platform::isValidUTF8(*answer->userName) && !answer->userName->empty()
                && answer->userName->size() <= maxSignOnUserNameLength,
            "a user name is short UTF-8");
        fuzz::check(std::none_of(answer->userName->begin(), answer->userName->end(),
                        [](unsigned char c) { return c < 0x20 || c == 0x7f; }),
            "a user name has no control characters");
    }
    if (!answer->serviceTicket)
        return;
    std::string decoded;
    fuzz::check(foundation::base64Decode(*answer->serviceTicket, decoded)
            && answer->serviceTicket->size() <= maxSignOnTicketLength,
        "a ticket is Base64");
    const auto again = readSignOnCallback(signOnCallbackFor(
        *answer->serviceTicket, answer->userName ? std::optional<std::string_view>(*answer->userName) : std::nullopt));
    fuzz::check(
        again && !again->error && again->serviceTicket == answer->serviceTicket && again->userName == answer->userName,
        "the answer reads back equal");
}

void pageAddress(std::string_view configured)
{
    using namespace vitrane::app;
    SignOnRequest request;
    request.appID = 123456;
    request.fallbackAuthClientParameters = {{"KLClientMessageAppID", std::string(configured)}};
    const auto address = signOnPageAddress(configured, request);
    if (!address)
        return;
    fuzz::check(address->compare(0, configured.size(), configured) == 0, "the configured address is kept");
    const auto added = std::string_view(*address).substr(configured.size() + 1);
    fuzz::check(added.find_first_of("#?") == std::string_view::npos, "the parameters are encoded");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto rest = fuzz::text(data + 1, size - 1);
    switch (data[0]) {
    case '0':
        callback(rest);
        break;
    case '1':
        pageAddress(rest);
        break;
    default:
        break;
    }
    return 0;
}
