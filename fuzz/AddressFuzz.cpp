// Addresses that link buttons take from package content and that logs show: the whole input is
// the text. Only the checks run (nothing is opened): an address the system can open is a valid
// address, and a valid address has a scheme and no NUL; the web opener takes web addresses only;
// an address as logs show it has no user information, only names and the replacement in its
// query, and reads the same when shown again.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/network/URL.h"
#include "fuzz/FuzzSupport.h"
#include "platform/system/UrlOpener.h"

namespace {

void checkRedaction(const std::string& text)
{
    using foundation::network::redactedURLText;
    constexpr std::string_view replacement = foundation::network::URL::defaultURLRedaction;
    const std::string shown = redactedURLText(text);
    fuzz::check(redactedURLText(shown) == shown, "an address shown is shown the same again");
    const auto queryStart = shown.find('?');
    const auto fragmentStart = shown.find('#');
    const auto headEnd = std::min(queryStart, fragmentStart);
    const std::string_view head = std::string_view(shown).substr(0, std::min(headEnd, shown.size()));
    if (const auto slashes = head.find("//"); slashes != std::string_view::npos) {
        const auto authority = head.substr(slashes + 2, head.find('/', slashes + 2) - (slashes + 2));
        fuzz::check(authority.find('@') == std::string_view::npos, "no user information is shown");
    }
    if (queryStart != std::string::npos && queryStart < fragmentStart) {
        std::string_view query
            = std::string_view(shown).substr(queryStart + 1, std::min(fragmentStart, shown.size()) - queryStart - 1);
        while (true) {
            const auto separator = query.find('&');
            const auto item = query.substr(0, separator);
            const auto equals = item.find('=');
            fuzz::check(
                item.empty() || (equals == std::string_view::npos ? item : item.substr(equals + 1)) == replacement,
                "every query value is the replacement");
            if (separator == std::string_view::npos)
                break;
            query.remove_prefix(separator + 1);
        }
    }
    if (fragmentStart != std::string::npos)
        fuzz::check(shown.substr(fragmentStart + 1).empty() || shown.substr(fragmentStart + 1) == replacement,
            "a fragment is the replacement");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool valid = platform::isValidUrl(text);
    if (platform::UrlOpener::system()->canOpen(text))
        fuzz::check(valid, "what can be opened is an address");
    if (valid) {
        fuzz::check(text.find('\0') == std::string::npos, "an address has no NUL");
        fuzz::check(text.find(':') != std::string::npos, "an address has a scheme");
    }
    if (platform::isWebAddress(text)) {
        fuzz::check(valid, "a web address is an address");
        const std::string scheme = text.substr(0, text.find(':'));
        fuzz::check(scheme.size() == 4 || scheme.size() == 5, "a web address is http or https");
    }
    if (platform::UrlOpener::web()->canOpen(text))
        fuzz::check(platform::isWebAddress(text), "the web opener opens web addresses only");
    checkRedaction(text);
    return 0;
}
