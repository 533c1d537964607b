#include "foundation/logging/FileAdditions.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/extensions/HexDigits.h"
#include "foundation/logging/Log.h"
#include "platform/support/FileDescriptor.h"

namespace foundation::logging {

namespace {

constexpr std::string_view sourceFile = "TolvarLogger/Additions/URL+Additions";

std::error_code lastError()
{
    return {errno, std::system_category()};
}

bool isUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        int high = hexDigitValue(text[i + 1]);
        int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::chrono::system_clock::time_point timePoint(std::int64_t seconds, std::uint32_t nanoseconds)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds)));
}

// Copies a file's bytes to a new file that must not exist yet, then syncs it.
std::error_code copyNew(const std::filesystem::path& from, const std::filesystem::path& to)
{
    platform::FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source) {
        return lastError();
    }
    struct stat status { };
    ::fstat(source.get(), &status);
    platform::FileDescriptor target(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777));
    if (!target) {
        return lastError();
    }
    std::error_code error;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(source.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            if (got < 0) {
                error = lastError();
            }
            break;
        }
        for (ssize_t done = 0; done < got && !error;) {
            ssize_t written = ::write(target.get(), buffer + done, static_cast<std::size_t>(got - done));
            if (written < 0 && errno != EINTR) {
                error = lastError();
            } else if (written > 0) {
                done += written;
            }
        }
        if (error) {
            break;
        }
    }
    if (!error && ::fsync(target.get()) != 0) {
        error = lastError();
    }
    if (::close(target.release()) != 0 && !error) {
        error = lastError();
    }
    if (error) {
        ::unlink(to.c_str());
    }
    return error;
}

} // namespace

std::string fileURLText(const std::filesystem::path& path, bool isDirectory)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    auto absolute = path.is_absolute() ? path : std::filesystem::absolute(path);
    std::string text = "file://";
    for (unsigned char c : absolute.native()) {
        if (isUnreserved(c)) {
            text += static_cast<char>(c);
        } else {
            text += '%';
            text += hex[c >> 4];
            text += hex[c & 0x0F];
        }
    }
    if (isDirectory && !text.ends_with('/')) {
        text += '/';
    }
    return text;
}

std::optional<std::filesystem::path> pathFromFileURLText(std::string_view text)
{
    std::string path;
    if (text.starts_with("file://")) {
        text.remove_prefix(7);
        // "file://localhost/..." names this computer too.
        if (text.starts_with("localhost/")) {
            text.remove_prefix(9);
        }
        auto decoded = percentDecoded(text);
        if (!decoded) {
            return std::nullopt;
        }
        path = std::move(*decoded);
    } else {
        path = std::string(text);
    }
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return std::filesystem::path(path);
}

std::string FileNamePattern::expression() const
{
    auto escaped = [](std::string_view text) {
        std::string out;
        for (char c : text) {
            if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
                out += '\\';
            }
            out += c;
        }
        return out;
    };
    return escaped(prefix_) + ".*" + escaped(suffix_);
}

bool isExistingDirectory(const std::filesystem::path& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode);
    }
    if (errno != ENOENT && errno != ENOTDIR) {
        Log::reportError(lastError(), "Unable to determine resources for url: " + fileURLText(path),
            CallSite(sourceFile, "isExistingDirectory", __LINE__));
    }
    return false;
}

std::vector<std::filesystem::path> directoryContents(
    const std::filesystem::path& directory, const FileNamePattern* pattern)
{
    if (!isExistingDirectory(directory)) {
        Log::warning(*Log::logManager(), Log::name(), false, "Directory not found: " + fileURLText(directory, true),
            CallSite("URL+Additions", "directoryContents(withFileNamePattern:)", 45));
        return {};
    }
    std::vector<std::filesystem::path> contents;
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const auto& path = entries->path();
        if (pattern && !pattern->matches(path.filename().native())) {
            continue;
        }
        struct stat status { };
        if (::lstat(path.c_str(), &status) == 0) {
            contents.push_back(path);
        }
    }
    if (error) {
        Log::reportError(error, "Cannot read contents of directory: " + fileURLText(directory, true),
            CallSite(sourceFile, "directoryContents(withFileNamePattern:)", __LINE__));
        return {};
    }
    return contents;
}

bool isEmptyFile(const std::filesystem::path& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0) {
        Log::reportError(lastError(), "Failed to determine file size for: " + fileURLText(path),
            CallSite(sourceFile, "isEmptyFile", __LINE__));
        return true;
    }
    return status.st_size == 0;
}

std::optional<std::chrono::system_clock::time_point> creationDate(const std::filesystem::path& path)
{
    struct statx status { };
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &status) != 0) {
        return std::nullopt;
    }
    if (status.stx_mask & STATX_BTIME) {
        return timePoint(status.stx_btime.tv_sec, status.stx_btime.tv_nsec);
    }
    if (status.stx_mask & STATX_MTIME) {
        return timePoint(status.stx_mtime.tv_sec, status.stx_mtime.tv_nsec);
    }
    return std::nullopt;
}

namespace {
std::optional<std::chrono::system_clock::time_point> reportedCreationDate(const std::filesystem::path& path)
{
    auto date = creationDate(path);
    if (!date) {
        Log::reportError(lastError(), std::nullopt,
            CallSite(sourceFile, "areInIncreasingOrderByCreationDate(left:right:)", __LINE__));
    }
    return date;
}

void reportMissingDates(const std::filesystem::path& left, const std::filesystem::path& right)
{
    Log::reportError(std::nullopt,
        "Failed to read `FileAttributeKey.creationDate` for files:\n\t" + fileURLText(left) + "\n\t"
            + fileURLText(right),
        CallSite(sourceFile, "areInIncreasingOrderByCreationDate(left:right:)", __LINE__));
}
} // namespace

bool areInIncreasingOrderByCreationDate(const std::filesystem::path& left, const std::filesystem::path& right)
{
    auto leftDate = reportedCreationDate(left);
    auto rightDate = leftDate ? reportedCreationDate(right) : std::nullopt;
    if (leftDate && rightDate) {
        return *leftDate < *rightDate;
    }
    reportMissingDates(left, right);
    return left.native() < right.native();
}

std::vector<std::filesystem::path> sortedByCreationDate(std::vector<std::filesystem::path> files)
{
    struct Dated {
        std::optional<std::chrono::system_clock::time_point> date;
        std::filesystem::path path;
    };
    std::vector<Dated> dated;
    dated.reserve(files.size());
    for (auto& file : files) {
        auto date = reportedCreationDate(file);
        dated.push_back({date, std::move(file)});
    }
    // Undated files (gone or unreadable) first, so none of them is mistaken
    // for the newest; one comparison rule for every pair keeps the order total.
    std::sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) {
        if (a.date.has_value() != b.date.has_value()) {
            return !a.date.has_value();
        }
        if (a.date && *a.date != *b.date) {
            return *a.date < *b.date;
        }
        return a.path.native() < b.path.native();
    });
    std::vector<std::filesystem::path> sorted;
    sorted.reserve(dated.size());
    for (auto& item : dated) {
        sorted.push_back(std::move(item.path));
    }
    return sorted;
}

std::error_code moveItem(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // File systems without no-replace renames: a hard link refuses an
        // existing name too.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return {};
        }
        error = errno;
    }
    if (error != EXDEV) {
        return {error, std::system_category()};
    }
    if (auto copied = copyNew(from, to)) {
        return copied;
    }
    if (::unlink(from.c_str()) != 0) {
        auto failed = lastError();
        ::unlink(to.c_str());
        return failed;
    }
    return {};
}

} // namespace foundation::logging
