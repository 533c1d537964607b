// Addresses that link buttons take from package content: the whole input is the text. Only the
// check runs (nothing is opened): an address the system can open is a valid address, and a valid
// address has a scheme and no NUL.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/system/UrlOpener.h"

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
    return 0;
}
