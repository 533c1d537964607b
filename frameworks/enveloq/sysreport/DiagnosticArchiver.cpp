#include "frameworks/enveloq/sysreport/DiagnosticArchiver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <zip.h>

#include <glib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string_view>

#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/secrets/SecretStore.h"
#include "platform/support/FileDescriptor.h"

namespace fs = std::filesystem;

namespace enveloq::detail {

namespace {

constexpr std::size_t chunkSize = 64 * 1024;

struct Failure {
    DiagnosticArchiver::ErrorCode code;
    std::string description;
};

Failure systemFailure(const std::string& what, int number)
{
    return {DiagnosticArchiver::writeFailed,
        "The archive could not be written (" + what + "): " + std::string(std::strerror(number)) + "."};
}

std::optional<std::string> text(const Dictionary& options, const char* key)
{
    const auto found = options.find(key);
    if (found == options.end())
        return std::nullopt;
    if (const auto* value = std::any_cast<std::string>(&found->second))
        return *value;
    return std::nullopt;
}

// One component naming a file in the base folder: no separator, no parent reference.
bool isSingleFileName(const std::string& name)
{
    return !name.empty() && name != "." && name.find('/') == std::string::npos && name.find("..") == std::string::npos
        && name.find('\0') == std::string::npos;
}

bool writeAll(int descriptor, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// minizip writes through these, into a file the archiver opened itself (relative to the base
// folder), instead of opening a path of its own.
struct ZipStream {
    int descriptor;
};

voidpf zipOpenStream(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong zipRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    const ssize_t got = ::read(static_cast<ZipStream*>(stream)->descriptor, buffer, size);
    return got < 0 ? 0 : static_cast<uLong>(got);
}

uLong zipWrite(voidpf, voidpf stream, const void* buffer, uLong size)
{
    return writeAll(static_cast<ZipStream*>(stream)->descriptor, buffer, size) ? size : 0;
}

ZPOS64_T zipTell(voidpf, voidpf stream)
{
    const off_t position = ::lseek(static_cast<ZipStream*>(stream)->descriptor, 0, SEEK_CUR);
    return position < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(position);
}

long zipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR
        : origin == ZLIB_FILEFUNC_SEEK_END              ? SEEK_END
                                                        : SEEK_SET;
    return ::lseek(static_cast<ZipStream*>(stream)->descriptor, static_cast<off_t>(offset), whence) < 0 ? -1 : 0;
}

int zipCloseStream(voidpf, voidpf)
{
    return 0; // the archiver closes the file
}

int zipError(voidpf, voidpf)
{
    return 0;
}

std::string osRelease()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line)) {
            if (line.rfind("PRETTY_NAME=", 0) != 0)
                continue;
            std::string value = line.substr(std::strlen("PRETTY_NAME="));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return "unknown";
}

std::string factsText(const std::string& baseDirectory)
{
    std::string facts = "OS release: " + osRelease() + "\n";
    struct utsname system { };
    if (::uname(&system) == 0) {
        facts += "Kernel: " + std::string(system.sysname) + " " + system.release + " " + system.version + " "
            + system.machine + "\n";
        facts += "Host: " + std::string(system.nodename) + "\n";
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    char time[32] = "";
    if (::gmtime_r(&now, &parts))
        std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &parts);
    facts += "Time: " + std::string(time) + "\n";
    struct statvfs space { };
    if (::statvfs(baseDirectory.c_str(), &space) == 0) {
        const auto available = static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
        facts += "Free space: " + std::to_string(available) + " bytes\n";
    }
    return facts;
}

bool isInside(const fs::path& path, const fs::path& folder)
{
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// The regular files below the folder (links are neither followed nor taken), by path.
std::vector<fs::path> logFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    const auto options = fs::directory_options::skip_permission_denied;
    for (fs::recursive_directory_iterator it(folder, options, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && !it->is_symlink(error))
            files.push_back(it->path());
    }
    std::vector<fs::path> privateFolders;
    for (const auto& privateFolder : DiagnosticArchiver::privateFolders())
        privateFolders.push_back(fs::weakly_canonical(privateFolder, error));
    std::erase_if(files, [&](const fs::path& file) {
        const auto canonical = fs::weakly_canonical(file, error);
        return std::any_of(privateFolders.begin(), privateFolders.end(), [&](const fs::path& privateFolder) {
            return !privateFolder.empty() && isInside(canonical, privateFolder);
        });
    });
    std::sort(files.begin(), files.end());
    return files;
}

// The archive being written: removed unless it was completed.
class Capture {
public:
    Capture(const std::string& baseDirectory, const std::string& archiveName, std::atomic<bool>& cancelled,
        const DiagnosticArchiver::ProgressBlock& progress)
        : baseDirectory_(baseDirectory)
        , archiveName_(archiveName)
        , cancelled_(cancelled)
        , progress_(progress)
    {
    }

    ~Capture()
    {
        if (zip_)
            zipClose(zip_, nullptr);
        if (!temporaryName_.empty())
            ::unlinkat(folder_.get(), temporaryName_.c_str(), 0);
    }

    std::optional<Failure> run(
        const fs::path& logsFolder, std::mutex& mutex, std::shared_ptr<std::atomic<bool>>& active)
    {
        if (auto failure = open())
            return failure;
        const auto files = logFiles(logsFolder);
        std::int64_t completed = 0;
        for (const auto& file : files) {
            const auto entryName = "logs/" + file.lexically_relative(logsFolder).generic_string();
            report({{"stage", std::string("collecting")}, {"file", entryName}, {"completed", completed},
                {"total", static_cast<std::int64_t>(files.size())}});
            if (auto failure = addFile(file, entryName))
                return failure;
            ++completed;
        }
        report({{"stage", std::string("facts")}});
        const auto facts = factsText(baseDirectory_);
        if (auto failure = addEntry(DiagnosticArchiver::factsFileName, facts.data(), facts.size(), std::nullopt))
            return failure;
        report({{"stage", std::string("finishing")}});
        if (auto failure = finish())
            return failure;
        {
            // Past this point the capture can no longer be cancelled: it is complete.
            std::lock_guard lock(mutex);
            if (cancelled_)
                return Failure{DiagnosticArchiver::cancelled, "The capture was cancelled."};
            active.reset();
        }
        if (::renameat(folder_.get(), temporaryName_.c_str(), folder_.get(), archiveName_.c_str()) != 0)
            return systemFailure("rename", errno);
        temporaryName_.clear();
        ::fsync(folder_.get());
        if (progress_)
            progress_(nullptr);
        return std::nullopt;
    }

private:
    std::optional<Failure> open()
    {
        folder_ = platform::FileDescriptor::open(baseDirectory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (!folder_)
            return systemFailure("base directory", errno);
        std::random_device random;
        constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = "." + archiveName_ + ".tmp-";
            for (int i = 0; i < 6; ++i)
                name += letters[random() % letters.size()];
            auto descriptor = platform::FileDescriptor::openAt(
                folder_.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (descriptor) {
                archive_ = std::move(descriptor);
                temporaryName_ = name;
                break;
            }
            if (errno != EEXIST)
                return systemFailure("create", errno);
        }
        if (!archive_)
            return systemFailure("create", EEXIST);
        struct stat information { };
        if (::fstat(archive_.get(), &information) == 0)
            archiveIdentity_ = {information.st_dev, information.st_ino};
        stream_.descriptor = archive_.get();
        zlib_filefunc64_def functions{};
        functions.zopen64_file = zipOpenStream;
        functions.zread_file = zipRead;
        functions.zwrite_file = zipWrite;
        functions.ztell64_file = zipTell;
        functions.zseek64_file = zipSeek;
        functions.zclose_file = zipCloseStream;
        functions.zerror_file = zipError;
        functions.opaque = &stream_;
        zip_ = zipOpen2_64(temporaryName_.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
        if (!zip_)
            return systemFailure("zip", EIO);
        return std::nullopt;
    }

    std::optional<Failure> checkCancelled() const
    {
        if (cancelled_)
            return Failure{DiagnosticArchiver::cancelled, "The capture was cancelled."};
        return std::nullopt;
    }

    void report(Dictionary dictionary) const
    {
        if (progress_)
            progress_(&dictionary);
    }

    std::optional<Failure> beginEntry(const std::string& name, std::optional<std::time_t> modified, bool large)
    {
        zip_fileinfo information{};
        const std::time_t when = modified.value_or(std::time(nullptr));
        std::tm parts{};
        if (::gmtime_r(&when, &parts)) {
            information.tmz_date.tm_sec = static_cast<uInt>(parts.tm_sec);
            information.tmz_date.tm_min = static_cast<uInt>(parts.tm_min);
            information.tmz_date.tm_hour = static_cast<uInt>(parts.tm_hour);
            information.tmz_date.tm_mday = static_cast<uInt>(parts.tm_mday);
            information.tmz_date.tm_mon = static_cast<uInt>(parts.tm_mon);
            information.tmz_date.tm_year = static_cast<uInt>(parts.tm_year + 1900);
        }
        if (zipOpenNewFileInZip64(zip_, name.c_str(), &information, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                Z_DEFAULT_COMPRESSION, large ? 1 : 0)
            != ZIP_OK)
            return systemFailure("zip entry", EIO);
        return std::nullopt;
    }

    std::optional<Failure> addEntry(
        const std::string& name, const char* data, std::size_t size, std::optional<std::time_t> modified)
    {
        if (auto failure = checkCancelled())
            return failure;
        if (auto failure = beginEntry(name, modified, false))
            return failure;
        const bool written = zipWriteInFileInZip(zip_, data, static_cast<unsigned>(size)) == ZIP_OK;
        if (zipCloseFileInZip(zip_) != ZIP_OK || !written)
            return systemFailure("zip entry", EIO);
        return std::nullopt;
    }

    std::optional<Failure> addFile(const fs::path& path, const std::string& name)
    {
        if (auto failure = checkCancelled())
            return failure;
        const auto file = platform::FileDescriptor::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat information { };
        // A file that went or changed into something else since the folder was listed is left out,
        // and so is the archive itself when it is written into the log folder.
        if (!file || ::fstat(file.get(), &information) != 0 || !S_ISREG(information.st_mode)
            || std::make_pair(information.st_dev, information.st_ino) == archiveIdentity_)
            return std::nullopt;
        if (auto failure = beginEntry(name, information.st_mtime, information.st_size >= 0xffffffffLL))
            return failure;
        std::vector<char> buffer(chunkSize);
        bool written = true;
        while (written) {
            if (cancelled_)
                break;
            const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            written = zipWriteInFileInZip(zip_, buffer.data(), static_cast<unsigned>(got)) == ZIP_OK;
        }
        if (zipCloseFileInZip(zip_) != ZIP_OK || !written)
            return systemFailure("zip entry", EIO);
        return checkCancelled();
    }

    std::optional<Failure> finish()
    {
        const int closed = zipClose(zip_, nullptr);
        zip_ = nullptr;
        if (closed != ZIP_OK)
            return systemFailure("zip", EIO);
        if (::fsync(archive_.get()) != 0)
            return systemFailure("sync", errno);
        return std::nullopt;
    }

    std::string baseDirectory_;
    std::string archiveName_;
    std::atomic<bool>& cancelled_;
    const DiagnosticArchiver::ProgressBlock& progress_;
    platform::FileDescriptor folder_;
    platform::FileDescriptor archive_;
    std::string temporaryName_;
    std::pair<dev_t, ino_t> archiveIdentity_{};
    ZipStream stream_{-1};
    zipFile zip_ = nullptr;
};

void fill(Error* error, DiagnosticArchiver::ErrorCode code, std::string description)
{
    if (error)
        *error = Error{DiagnosticArchiver::errorDomain, code, std::move(description)};
}

std::mutex sharedMutex;
std::shared_ptr<DiagnosticArchiver>& sharedArchiver()
{
    static std::shared_ptr<DiagnosticArchiver> archiver = std::make_shared<DiagnosticArchiver>();
    return archiver;
}

} // namespace

std::shared_ptr<DiagnosticArchiver> DiagnosticArchiver::shared()
{
    std::lock_guard lock(sharedMutex);
    return sharedArchiver();
}

void DiagnosticArchiver::setShared(std::shared_ptr<DiagnosticArchiver> archiver)
{
    std::lock_guard lock(sharedMutex);
    if (archiver)
        sharedArchiver() = std::move(archiver);
}

DiagnosticArchiver::DiagnosticArchiver() = default;
DiagnosticArchiver::~DiagnosticArchiver() = default;

fs::path DiagnosticArchiver::logsFolder() const
{
    std::lock_guard lock(mutex_);
    if (logsFolder_)
        return *logsFolder_;
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    const fs::path base = documents ? fs::path(documents) : fs::path(g_get_home_dir()) / "Documents";
    return base / "PLNPersistentData" / "logs";
}

void DiagnosticArchiver::setLogsFolder(fs::path folder)
{
    std::lock_guard lock(mutex_);
    logsFolder_ = std::move(folder);
}

std::vector<fs::path> DiagnosticArchiver::privateFolders()
{
    return {platform::SecretStore::defaultFileFolder(), platform::UserDefaults::storageFolder()};
}

std::optional<fs::path> DiagnosticArchiver::sysreportWithMetadata(
    const Dictionary& options, Error* error, const ProgressBlock& progress)
{
    const auto baseDirectory = text(options, "baseDirectory");
    const auto archiveName = text(options, "archiveName");
    if (!baseDirectory || !archiveName) {
        fill(error, invalidOptions, "The capture options need a base directory and an archive name.");
        return std::nullopt;
    }
    if (!isSingleFileName(*archiveName)) {
        fill(error, invalidArchiveName, "The archive name must be a single file name.");
        return std::nullopt;
    }
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        if (active_) {
            fill(error, alreadyRunning, "A capture is already running.");
            return std::nullopt;
        }
        active_ = cancelled;
    }
    const auto folder = logsFolder();
    auto& center = platform::NotificationCenter::defaultCenter();
    const platform::UserInfo about{{"baseDirectory", *baseDirectory}, {"archiveName", *archiveName}};
    center.post(SysreportManager::sysreportStartedNotification, {}, about);

    std::optional<Failure> failure;
    // Whatever ends the capture, a progress block that throws included, frees the slot and says so.
    const auto ended = [&](bool succeeded) {
        {
            std::lock_guard lock(mutex_);
            if (active_ == cancelled)
                active_.reset();
        }
        auto stopped = about;
        stopped["succeeded"] = succeeded;
        center.post(SysreportManager::sysreportStoppedNotification, {}, stopped);
    };
    try {
        Capture capture(*baseDirectory, *archiveName, *cancelled, progress);
        failure = capture.run(folder, mutex_, active_);
    } catch (...) {
        ended(false);
        throw;
    }
    ended(!failure);
    if (failure) {
        fill(error, failure->code, failure->description);
        return std::nullopt;
    }
    return fs::path(*baseDirectory) / *archiveName;
}

bool DiagnosticArchiver::cancelActiveSysreportWithError(Error* error)
{
    std::lock_guard lock(mutex_);
    if (!active_) {
        fill(error, notRunning, "No capture is running.");
        return false;
    }
    *active_ = true;
    return true;
}

} // namespace enveloq::detail
