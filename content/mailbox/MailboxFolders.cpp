#include "content/mailbox/MailboxFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace vitrane::core {

std::string errorText(int error)
{
    return std::error_code(error, std::system_category()).message();
}

bool isOwnFolder(const struct stat& status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

std::string notOwnFolder(const std::filesystem::path& folder)
{
    return folder.string() + " is not a folder of this user";
}

platform::FileDescriptor openOwnFolder(const std::filesystem::path& folder, std::string& error)
{
    auto descriptor = platform::FileDescriptor::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (!descriptor) {
        error = errno == ENOTDIR || errno == ELOOP ? notOwnFolder(folder) : errorText(errno);
        return {};
    }
    struct stat status { };
    if (fstat(descriptor.get(), &status) != 0) {
        error = errorText(errno);
        return {};
    }
    if (!isOwnFolder(status)) {
        error = notOwnFolder(folder);
        return {};
    }
    return descriptor;
}

} // namespace vitrane::core
