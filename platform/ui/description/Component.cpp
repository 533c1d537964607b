#include "platform/ui/description/Component.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace platform::ui {

std::string Component::name() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : mangled;
    // Drops the namespaces of the outer name (not those of template arguments).
    auto bracket = full.find('<');
    auto scope = full.rfind("::", bracket == std::string::npos ? std::string::npos : bracket);
    return scope == std::string::npos ? full : full.substr(scope + 2);
}

} // namespace platform::ui
