#include "foundation/logging/Context.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace foundation::logging {

std::string fileNameWithoutExtension(std::string_view path)
{
    return std::string(fileNameStem(path));
}

std::string_view fileNameStem(std::string_view path)
{
    // A path may end in slashes ("a/b/"): its last component is still "b".
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    if (auto slash = path.rfind('/'); slash != std::string_view::npos && path.size() > 1) {
        path.remove_prefix(slash + 1);
    }
    // A leading dot starts a hidden name, not an extension.
    if (auto dot = path.rfind('.'); dot != std::string_view::npos && dot > 0) {
        path = path.substr(0, dot);
    }
    return path;
}

std::uint64_t currentThreadIdentifier()
{
    thread_local const std::uint64_t identifier = static_cast<std::uint64_t>(::syscall(SYS_gettid));
    return identifier;
}

} // namespace foundation::logging
