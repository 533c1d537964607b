#include "content/support/Attachment.h"

#include <fcntl.h>
#include <optional>

#include "content/support/HashCombine.h"
#include "platform/support/FileDescriptor.h"

namespace vitrane::core {

namespace {
std::optional<std::string> readWhole(const std::filesystem::path& path)
{
    const auto file = platform::FileDescriptor::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes;
    if (!file || file.readAll(bytes) != 0)
        return std::nullopt;
    return bytes;
}
} // namespace

Attachment Attachment::forFile(std::filesystem::path location)
{
    Attachment attachment;
    attachment.id = foundation::UUID::random();
    attachment.displayName = location.filename().string();
    attachment.location = std::move(location);
    return attachment;
}

bool Attachment::operator==(const Attachment& other) const
{
    if (id != other.id || displayName != other.displayName)
        return false;
    const auto mine = readWhole(location);
    if (!mine)
        return false;
    const auto theirs = readWhole(other.location);
    return theirs && *mine == *theirs;
}

std::size_t Attachment::hash() const
{
    return hashOf(id, displayName, location.native());
}

} // namespace vitrane::core
