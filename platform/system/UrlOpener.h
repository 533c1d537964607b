#pragma once

#include <memory>
#include <string>

namespace platform {

// Opens addresses in the applications the system chooses for them: the desktop's default
// handler of an address's scheme. Nothing is run through a shell; the address is handed to the
// handler as one argument.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Whether the text is an absolute address (strict syntax) and the system has a default
    // application for its scheme.
    virtual bool canOpen(const std::string& url) const = 0;
    // Asks the default application of the address's scheme to open it, without waiting for the
    // lookup or the application. False when the text is not an address; a scheme without a
    // handler, or a handler that fails, is found out later and changes nothing.
    virtual bool open(const std::string& url) const = 0;

    // The desktop's own handlers, looked up through GIO on every call (they may be installed or
    // removed while the program runs).
    static std::shared_ptr<const UrlOpener> system();
};

// Whether the text parses as an absolute address under the strict syntax.
bool isValidUrl(const std::string& text);

} // namespace platform
