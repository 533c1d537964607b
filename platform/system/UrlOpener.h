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
    // The same for web addresses only (http and https): an address of any other scheme (file:,
    // another program's own scheme, ...) can neither be opened nor counts as openable, so that
    // content cannot hand the desktop a folder or start another program.
    static std::shared_ptr<const UrlOpener> web();
};

// Whether the text parses as an absolute address under the strict syntax.
bool isValidUrl(const std::string& text);
// Whether it is a valid address (as above) of the http or https scheme, in any letter case.
bool isWebAddress(const std::string& text);

} // namespace platform
