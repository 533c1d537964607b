#include "content/assets/AssetPaths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/extensions/PercentDecoding.h"
#include "platform/support/FileDescriptor.h"
#include "platform/support/NoDestructor.h"

namespace vitrane::core {

namespace {

bool hasDotSegment(std::string_view text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find('/', start), text.size());
        const auto segment = text.substr(start, end - start);
        if (segment == "." || segment == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// A single folder name: not empty, not "." or "..", no "/" or NUL.
bool isPlainSegment(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

// What std::filesystem::weakly_canonical gives, in a few system calls rather than two for every
// level: the longest existing part is opened (links followed) and the kernel's name for it read
// back, then the missing rest is appended, normalised. Falls back on weakly_canonical when the
// kernel's names cannot be read.
// When `opened` is given and the whole path exists, it receives the status of the very object
// whose name was read.
std::filesystem::path resolvedPath(
    const std::filesystem::path& path, std::error_code& error, std::optional<struct stat>* opened = nullptr)
{
    std::filesystem::path existing = path;
    std::filesystem::path rest;
    while (!existing.empty()) {
        const auto descriptor = platform::FileDescriptor::open(existing.c_str(), O_PATH | O_CLOEXEC);
        if (!descriptor) {
            if ((errno != ENOENT && errno != ENOTDIR) || !existing.has_relative_path())
                break;
            if (!existing.filename().empty())
                rest = rest.empty() ? existing.filename() : existing.filename() / rest;
            existing = existing.parent_path();
            continue;
        }
        std::array<char, 4096> name{};
        const auto link = "/proc/self/fd/" + std::to_string(descriptor.get());
        const auto length = ::readlink(link.c_str(), name.data(), name.size());
        if (opened && rest.empty()) {
            struct stat status { };
            if (::fstat(descriptor.get(), &status) == 0)
                *opened = status;
        }
        if (length <= 0 || static_cast<std::size_t>(length) >= name.size() || name[0] != '/')
            break;
        std::filesystem::path resolved(std::string(name.data(), static_cast<std::size_t>(length)));
        if (rest.empty())
            return resolved;
        return (resolved / rest).lexically_normal();
    }
    return std::filesystem::weakly_canonical(path, error);
}

// The same object (device, inode) unchanged since (change time).
bool sameObject(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_ctim.tv_sec == b.st_ctim.tv_sec
        && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The root resolved, found again only when the root names another directory than the last time:
// a package's pictures are all checked against its one assets folder. A root renamed away with
// another directory put in its place, or a link at it turned elsewhere, names another directory
// (device, inode and change time) and is resolved afresh. (A folder above it renamed, with a link
// to its new place left at its old, would leave the old answer standing: the pictures under the
// new place are then refused, never accepted from the old.)
std::filesystem::path resolvedRoot(const std::filesystem::path& root, std::error_code& error)
{
    struct stat status { };
    if (::stat(root.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return resolvedPath(root, error);
    struct Remembered {
        std::string root;
        struct stat status { };
        std::filesystem::path resolved;
    };
    static std::mutex mutex;
    static platform::NoDestructor<Remembered> last;
    {
        std::lock_guard lock(mutex);
        if (last->root == root.native() && sameObject(last->status, status))
            return last->resolved;
    }
    auto resolved = resolvedPath(root, error);
    if (!error) {
        std::lock_guard lock(mutex);
        *last = Remembered{root.native(), status, resolved};
    }
    return resolved;
}

// Whether the resolved target lies strictly below the resolved base, by whole components.
bool isBelow(const std::filesystem::path& base, const std::filesystem::path& target)
{
    auto baseIt = base.begin();
    auto targetIt = target.begin();
    for (; baseIt != base.end(); ++baseIt, ++targetIt) {
        if (baseIt->empty() && std::next(baseIt) == base.end())
            break; // a trailing separator
        if (targetIt == target.end() || *baseIt != *targetIt)
            return false;
    }
    for (; targetIt != target.end(); ++targetIt)
        if (!targetIt->empty())
            return true;
    return false;
}

// Paths found inside a root, each with the object it named then (device, inode, change time): a
// page binds a few pictures hundreds of times, and resolving a path takes an open, a read of the
// kernel's name for it and a close. The path is still looked at every time (one stat): only while
// it names that very object, unchanged, under the same resolved root does the answer stand. A
// file written, linked, renamed or replaced since, or a link on the way now leading elsewhere,
// names another object or changes its time, and the path is resolved again. (A folder on the way
// moved out of the root with a link left in its place keeps an unchanged file accepted: its bytes
// are the ones found inside; the first write to it ends that.)
class KnownInside {
public:
    bool holds(const std::filesystem::path& path, const std::filesystem::path& base, const struct stat& now)
    {
        std::lock_guard lock(mutex_);
        const auto found = known_.find(path.native());
        return found != known_.end() && sameObject(found->second.object, now) && found->second.base == base;
    }
    void add(const std::filesystem::path& path, const std::filesystem::path& base, const struct stat& object)
    {
        std::lock_guard lock(mutex_);
        if (known_.size() >= 4096)
            known_.clear();
        known_.insert_or_assign(path.native(), Known{object, base});
    }

private:
    struct Known {
        struct stat object;
        std::filesystem::path base;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Known> known_;
};

KnownInside& knownInside()
{
    static platform::NoDestructor<KnownInside> known;
    return *known;
}

} // namespace

bool isInside(const std::filesystem::path& root, const std::filesystem::path& path)
{
    std::error_code error;
    const auto base = resolvedRoot(root, error);
    if (error)
        return false;
    struct stat now { };
    const bool exists = ::stat(path.c_str(), &now) == 0;
    if (exists && knownInside().holds(path, base, now))
        return true;
    std::optional<struct stat> opened;
    const auto target = resolvedPath(path, error, &opened);
    if (error)
        return false;
    const bool inside = isBelow(base, target);
    if (inside && opened)
        knownInside().add(path, base, *opened);
    return inside;
}

std::optional<std::filesystem::path> joinedPath(const std::filesystem::path& root, std::string_view relative)
{
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string_view::npos
        || hasDotSegment(relative))
        return std::nullopt;
    return root / std::filesystem::path(std::string(relative));
}

std::optional<std::filesystem::path> pathInside(const std::filesystem::path& root, std::string_view relative)
{
    auto joined = joinedPath(root, relative);
    if (!joined || !isInside(root, *joined))
        return std::nullopt;
    return joined;
}

std::optional<WebAddressParts> webAddressParts(std::string_view url)
{
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0)
        return std::nullopt;
    WebAddressParts parts;
    parts.scheme = std::string(url.substr(0, schemeEnd));
    if (!std::ranges::all_of(parts.scheme, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-'
                || c == '.';
        }))
        return std::nullopt;
    auto rest = url.substr(schemeEnd + 3);
    const auto authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    auto authority = rest.substr(0, authorityEnd);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        authority = authority.substr(0, close + 1);
    } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        authority = authority.substr(0, colon);
    }
    parts.host = foundation::percentDecoded(authority);
    if (parts.host.empty())
        return std::nullopt;
    rest = rest.substr(authorityEnd);
    parts.path = foundation::percentDecoded(rest.substr(0, std::min(rest.find_first_of("?#"), rest.size())));
    return parts;
}

std::optional<std::filesystem::path> localFolderPath(std::string_view url, const std::filesystem::path& assetsFolder)
{
    const auto parts = webAddressParts(url);
    if (!parts || !isPlainSegment(parts->scheme) || !isPlainSegment(parts->host))
        return std::nullopt;
    std::string relative = parts->scheme + "/" + parts->host;
    std::string_view path = parts->path;
    if (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    if (!path.empty())
        relative += "/" + std::string(path);
    // Empty segments ("a//b", a trailing "/") only repeat a separator; dot segments are refused.
    return joinedPath(assetsFolder, relative);
}

std::optional<std::filesystem::path> localFolder(std::string_view url, const std::filesystem::path& assetsFolder)
{
    auto folder = localFolderPath(url, assetsFolder);
    if (!folder || !isInside(assetsFolder, *folder))
        return std::nullopt;
    return folder;
}

std::optional<std::string> sanitisedFileName(std::string_view suggested)
{
    if (const auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos)
        suggested = suggested.substr(slash + 1);
    std::string name;
    for (const unsigned char c : suggested)
        if (c >= 0x20 && c != 0x7F)
            name += static_cast<char>(c);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (name.empty() || name.front() == '.' || name.size() > 255)
        return std::nullopt;
    return name;
}

std::optional<std::filesystem::path> firstFileIn(const std::filesystem::path& folder)
{
    std::error_code error;
    std::vector<std::filesystem::path> names;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        std::error_code statusError;
        if (it->is_regular_file(statusError) && !it->is_symlink(statusError))
            names.push_back(it->path());
    }
    if (names.empty())
        return std::nullopt;
    return *std::ranges::min_element(names);
}

std::vector<std::string> dotParts(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

} // namespace vitrane::core
