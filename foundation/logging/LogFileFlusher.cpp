#include "foundation/logging/LogFileFlusher.h"

#include <atomic>
#include <cerrno>
#include <sys/stat.h>

#include "foundation/logging/Log.h"
#include "foundation/logging/PrivateFolder.h"
#include "foundation/utilities/UUID.h"

namespace foundation::logging {

namespace {

constexpr std::string_view sourceFile = "TolvarLogger/File Flushing/LogFileFlusher";

std::string listText(const std::vector<std::filesystem::path>& files)
{
    std::string text = "[";
    for (std::size_t i = 0; i < files.size(); ++i) {
        text += (i ? ", " : "") + fileURLText(files[i]);
    }
    return text + "]";
}

// Makes a folder that must not exist yet (mustBeNew) or may, owner-only.
std::error_code makeFolder(const std::filesystem::path& path, bool mustBeNew)
{
    if (::mkdir(path.c_str(), 0700) == 0 || (!mustBeNew && errno == EEXIST && isExistingDirectory(path))) {
        return {};
    }
    return {errno, std::system_category()};
}

std::string folderName(const std::filesystem::path& source)
{
    auto name = source.filename();
    if (name.empty()) {
        name = source.parent_path().filename();
    }
    if (name.empty() || name == "." || name == "..") {
        return "logs";
    }
    return name.string();
}

} // namespace

struct LogFileFlusher::Private { };

LogFileFlusher::LogFileFlusher(const Private&, std::weak_ptr<FileFlusherDelegate> delegate, FileNamePattern pattern,
    platform::DispatchQueue fileQueue, std::string fileProtection, std::filesystem::path sourceDirectory)
    : delegate_(std::move(delegate))
    , pattern_(std::move(pattern))
    , fileQueue_(std::move(fileQueue))
    , fileProtection_(std::move(fileProtection))
    , sourceDirectory_(std::move(sourceDirectory))
{
}

std::shared_ptr<LogFileFlusher> LogFileFlusher::make(std::weak_ptr<FileFlusherDelegate> delegate,
    FileNamePattern pattern, platform::DispatchQueue fileQueue, std::string fileProtection,
    std::filesystem::path sourceDirectory)
{
    return std::make_shared<LogFileFlusher>(Private{}, std::move(delegate), std::move(pattern), std::move(fileQueue),
        std::move(fileProtection), std::move(sourceDirectory));
}

void LogFileFlusher::flushFiles(std::optional<std::filesystem::path> destination)
{
    fileQueue_.async([self = shared_from_this(), destination = std::move(destination)] { self->flush(destination); });
}

std::optional<std::filesystem::path> LogFileFlusher::temporaryDirectory()
{
    if (temporaryDirectoryMade_) {
        return temporaryDirectory_;
    }
    temporaryDirectoryMade_ = true;
    // The shared temporary folder is writable by everyone: the files go below
    // the package's per-user private folder, which nobody else can plant
    // links or folders in.
    auto base = PrivateFolder::open(errorLogFolderPath());
    auto backups = errorLogFolderPath() / "Backups";
    auto source = backups / folderName(sourceDirectory_);
    auto folder = source / UUID::random().uuidString();
    std::error_code error;
    if (base.isFailure()) {
        error = std::make_error_code(std::errc::permission_denied);
    } else if (!(error = makeFolder(backups, false)) && !(error = makeFolder(source, false))) {
        error = makeFolder(folder, true);
    }
    if (error) {
        Log::reportError(error, "Unable to create directory: " + fileURLText(folder, true),
            CallSite(sourceFile, "temporaryDirectory", __LINE__));
        return std::nullopt;
    }
    temporaryDirectory_ = folder;
    return temporaryDirectory_;
}

void LogFileFlusher::flush(const std::optional<std::filesystem::path>& destination)
{
    auto target = destination ? destination : temporaryDirectory();
    if (!target || !isExistingDirectory(*target)) {
        if (auto delegate = delegate_.lock()) {
            delegate->didFailToFlushFiles(*this, destination);
        }
        return;
    }
    std::vector<std::filesystem::path> moved;
    for (const auto& file : sortedByCreationDate(directoryContents(sourceDirectory_, &pattern_))) {
        if (isEmptyFile(file)) {
            continue;
        }
        auto to = *target / file.filename();
        if (auto error = moveItem(file, to)) {
            Log::reportError(error, "Failed to flush file:\n\t" + fileURLText(file) + "\n...to:\n\t" + fileURLText(to),
                CallSite(sourceFile, "flushFiles(into:)", __LINE__));
            continue;
        }
        moved.push_back(std::move(to));
    }
    auto delegate = delegate_.lock();
    if (!delegate) {
        return;
    }
    // The completion keeps this flusher alive until it runs (or is dropped);
    // only its first call counts.
    auto called = std::make_shared<std::atomic<bool>>(false);
    bool usedTemporary = !destination;
    delegate->didFlush(
        *this, moved, *target, [self = shared_from_this(), moved, usedTemporary, called](FileFlusherAction action) {
            if (called->exchange(true)) {
                return;
            }
            self->fileQueue_.async(
                [self, moved, usedTemporary, action] { self->cleanUp(action, moved, usedTemporary); });
        });
}

void LogFileFlusher::cleanUp(
    FileFlusherAction action, const std::vector<std::filesystem::path>& moved, bool usedTemporary)
{
    std::error_code error;
    for (const auto& file : moved) {
        if (action == FileFlusherAction::restoreFiles) {
            error = moveItem(file, sourceDirectory_ / file.filename());
        } else if (action == FileFlusherAction::deleteFiles && ::unlink(file.c_str()) != 0) {
            error = {errno, std::system_category()};
        }
        if (error) {
            break;
        }
    }
    if (!error && usedTemporary && temporaryDirectory_) {
        std::error_code listing;
        if (std::filesystem::is_empty(*temporaryDirectory_, listing) && !listing
            && ::rmdir(temporaryDirectory_->c_str()) != 0) {
            error = {errno, std::system_category()};
        }
    }
    if (error) {
        Log::reportError(
            error, "Failed to clean up files: " + listText(moved), CallSite(sourceFile, "flushFiles(into:)", __LINE__));
    }
}

} // namespace foundation::logging
