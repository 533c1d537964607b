#include "foundation/logging/FileAppender.h"

#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "foundation/logging/DatePatternFormatter.h"
#include "foundation/logging/FileWatch.h"
#include "foundation/logging/Identifiers.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/RepeatingTimer.h"
#include "foundation/logging/SyncBatch.h"
#include "platform/support/AtomicFile.h"
#include "platform/support/NoDestructor.h"
#include "platform/time/Clock.h"

namespace foundation::logging {

namespace {

constexpr std::string_view sourceFile = "TolvarLogger/Appenders/FileAppender";

std::error_code lastError()
{
    return {errno, std::system_category()};
}

// The user's alone: logs hold the device's identity and what its users did.
constexpr unsigned newFileMode = 0600;

const DatePatternFormatter& fileNameDateFormatter()
{
    static platform::NoDestructor<std::shared_ptr<const DatePatternFormatter>> formatter(
        DatePatternFormatter::make("yyyy-MM-dd~HH_mm_ss.SSS", "GMT"));
    return **formatter;
}

bool itemExists(const std::filesystem::path& path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0;
}

// Every byte at the offset, retrying short writes and interruptions.
std::error_code writeAllAt(int descriptor, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        ssize_t written = ::pwrite(descriptor, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        if (written == 0) {
            return std::make_error_code(std::errc::no_space_on_device);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return {};
}

// Before each entry the file carries, as an extended attribute, where the
// write starts, where it will end and the bytes it overwrites (the suffix).
// A write that a kill cuts short is then taken back when the file is opened
// again, so at most the entry being written is lost. File systems without
// extended attributes simply keep no record.
constexpr const char* pendingAppendAttribute = "user.vitrane.append";

struct PendingAppend {
    off_t start = 0;
    off_t end = 0;
    std::string overwritten;
};

void recordPendingAppend(int descriptor, const PendingAppend& append)
{
    std::string text = std::to_string(append.start) + " " + std::to_string(append.end) + " " + append.overwritten;
    ::fsetxattr(descriptor, pendingAppendAttribute, text.data(), text.size(), 0);
}

std::optional<PendingAppend> pendingAppend(int descriptor)
{
    char buffer[256];
    ssize_t size = ::fgetxattr(descriptor, pendingAppendAttribute, buffer, sizeof buffer);
    if (size <= 0) {
        return std::nullopt;
    }
    std::string_view text(buffer, static_cast<std::size_t>(size));
    PendingAppend append;
    auto number = [&text](off_t& value) {
        auto space = text.find(' ');
        if (space == std::string_view::npos || space == 0) {
            return false;
        }
        value = 0;
        for (char c : text.substr(0, space)) {
            if (c < '0' || c > '9' || value > (std::numeric_limits<off_t>::max() - 9) / 10) {
                return false;
            }
            value = value * 10 + (c - '0');
        }
        text.remove_prefix(space + 1);
        return true;
    };
    if (!number(append.start) || !number(append.end) || append.end < append.start) {
        return std::nullopt;
    }
    append.overwritten = text;
    return append;
}

// Puts back the bytes an entry's write overwrote and drops what it added: the
// file is as it was before the write. Shrinking comes first, so this works on
// a full disk too (the overwritten bytes were the file's own).
std::error_code takeBack(int descriptor, const PendingAppend& append)
{
    const off_t length = append.start + static_cast<off_t>(append.overwritten.size());
    if (::ftruncate(descriptor, length) != 0) {
        return lastError();
    }
    if (auto error = writeAllAt(descriptor, append.overwritten, append.start)) {
        return error;
    }
    ::fsync(descriptor);
    ::fremovexattr(descriptor, pendingAppendAttribute);
    return {};
}

// Takes back an entry whose write was cut short by a kill: the file stops
// between the write's start and its planned end. Anything else (a complete
// write, a file changed from outside) is left as it is.
void repairInterruptedAppend(int descriptor)
{
    auto append = pendingAppend(descriptor);
    if (!append) {
        return;
    }
    struct stat status { };
    if (::fstat(descriptor, &status) != 0) {
        return;
    }
    const off_t before = append->start + static_cast<off_t>(append->overwritten.size());
    if (status.st_size >= append->end || status.st_size < append->start || status.st_size < before) {
        return;
    }
    takeBack(descriptor, *append);
}

// Whether the file's bytes at [offset, offset + text.size()) are the text.
bool holdsAt(int descriptor, off_t offset, std::string_view text)
{
    if (offset < 0) {
        return false;
    }
    std::string read(text.size(), '\0');
    std::size_t done = 0;
    while (done < read.size()) {
        ssize_t got = ::pread(descriptor, read.data() + done, read.size() - done, offset + static_cast<off_t>(done));
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return read == text;
}

platform::FileDescriptor openForWriting(const std::filesystem::path& path)
{
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    return platform::FileDescriptor(descriptor);
}

off_t endOffset(const platform::FileDescriptor& handle)
{
    return ::lseek(handle.get(), 0, SEEK_END);
}

} // namespace

struct FileAppender::Private { };

std::shared_ptr<FileAppender> FileAppender::make(Settings settings)
{
    auto appender = std::make_shared<FileAppender>(Private{}, std::move(settings));
    if (appender->settings_.flushInterval && !appender->settings_.flushingDelegate.expired()) {
        appender->startAutomaticFlushing();
    }
    return appender;
}

namespace {
FileAppender::Settings withDefaults(FileAppender::Settings settings)
{
    if (settings.maxFileCount && *settings.maxFileCount < 1) {
        // Keeping no file would delete each new file at once and drop every entry.
        Log::reportError(std::nullopt,
            "maxFileCount " + std::to_string(*settings.maxFileCount) + " is below 1; keeping 1 file.",
            CallSite(sourceFile, "init(formatter:directory:fileName:)", __LINE__));
        settings.maxFileCount = 1;
    }
    return settings;
}
} // namespace

FileAppender::FileAppender(const Private&, Settings settings)
    : settings_(withDefaults(std::move(settings)))
    , fileQueue_(settings_.fileQueue ? *settings_.fileQueue
                                     : platform::DispatchQueue::make(queueLabel("FileAppender"),
                                         {platform::DispatchQueue::Kind::serial, platform::QoS::utility, false}))
    , folder_((settings_.directory / settings_.fileName).parent_path())
    , baseName_((settings_.directory / settings_.fileName).stem().string())
    , extension_((settings_.directory / settings_.fileName).extension().string())
    , pattern_(baseName_ + "~", extension_)
    , flushingDelegate_(settings_.flushingDelegate)
    , delegate_(settings_.delegate)
{
}

FileAppender::~FileAppender()
{
    // The delegate is not told: the appender cannot be handed out any more.
    auto close = [this] { closeCurrentFile(false); };
    if (fileQueue_.isCurrent()) {
        close();
    } else {
        fileQueue_.sync(close);
    }
}

AppenderDescription FileAppender::appenderDescription()
{
    return AppenderDescription{Appender::shared_from_this(), AppenderDescription::AppenderType::file};
}

void FileAppender::assertOnFileQueue() const
{
    assert(fileQueue_.isCurrent() && "FileAppender: file work must run on its file queue");
}

std::optional<std::filesystem::path> FileAppender::currentFile() const
{
    if (fileQueue_.isCurrent()) {
        return currentFile_;
    }
    return fileQueue_.syncResult([this] { return currentFile_; });
}

std::shared_ptr<FileAppenderDelegate> FileAppender::delegate() const
{
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void FileAppender::setDelegate(const std::shared_ptr<FileAppenderDelegate>& delegate)
{
    std::lock_guard lock(delegateMutex_);
    delegate_ = delegate;
}

std::shared_ptr<FileFlusherDelegate> FileAppender::flushingDelegate() const
{
    std::lock_guard lock(delegateMutex_);
    return flushingDelegate_.lock();
}

void FileAppender::setFlushingDelegate(const std::shared_ptr<FileFlusherDelegate>& delegate)
{
    std::lock_guard lock(delegateMutex_);
    flushingDelegate_ = delegate;
}

void FileAppender::append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter)
{
    const bool batched = SyncBatch::isOpen();
    bool written = false;
    fileQueue_.sync([&] {
        auto preparation = prepareFileForWriting();
        if (!fileHandle_) {
            Log::reportError(std::nullopt,
                "Unable to open file handle for writing to file: "
                    + fileURLText(settings_.directory / settings_.fileName) + ".",
                CallSite(sourceFile, "append(entry:defaultFormatter:)", __LINE__));
            return;
        }
        int handle = fileHandle_.get();
        off_t size = endOffset(fileHandle_);
        if (size < 0) {
            size = 0;
        }
        PendingAppend pending{size, size, {}};
        std::string& text = entryText_;
        if (text.capacity() > 64 * 1024) {
            std::string().swap(text); // a very long entry's storage is not kept for good
        }
        text.clear();
        const auto& prefix = settings_.filePrefix;
        if (preparation == Preparation::continues && size == 0 && prefix) {
            // An empty file (left by an older version, or emptied from outside)
            // gets its prefix, so its framing stays whole.
            text = *prefix;
        } else if (preparation == Preparation::continues && size > 0) {
            bool onlyPrefix = prefix && !prefix->empty() && size == static_cast<off_t>(prefix->size())
                && holdsAt(handle, 0, *prefix);
            const auto& suffix = settings_.fileSuffix;
            // Only a suffix that is really there is overwritten: a file
            // changed from outside keeps every byte.
            if (suffix && !suffix->empty()) {
                off_t start = size - static_cast<off_t>(suffix->size());
                if (holdsAt(handle, start, *suffix)) {
                    pending.start = start;
                    pending.overwritten = *suffix;
                }
            }
            if (settings_.entryDelimiter && !onlyPrefix) {
                text = *settings_.entryDelimiter;
            }
        }
        const auto& formatter = settings_.formatter ? settings_.formatter : defaultFormatter;
        if (formatter) {
            formatter->appendEntry(text, entry);
        } else {
            text += entry->message();
        }
        if (settings_.fileSuffix) {
            text += *settings_.fileSuffix;
        }
        pending.end = pending.start + static_cast<off_t>(text.size());
        recordPendingAppend(handle, pending);
        if (auto error = writeAllAt(handle, text, pending.start)) {
            // A full disk may have taken part of the entry: the file goes back
            // to what it was, so it stays complete and later entries follow
            // cleanly once there is room again.
            takeBack(handle, pending);
            if (!writeFailing_) {
                writeFailing_ = true;
                Log::reportError(error, "Unable to write to file: " + fileURLText(*currentFile_) + ".",
                    CallSite(sourceFile, "append(entry:defaultFormatter:)", __LINE__));
            }
            return;
        }
        writeFailing_ = false;
        written = true;
        if (batched) {
            syncPending_ = true;
        } else {
            ::fsync(handle);
            syncPending_ = false;
        }
    });
    // Once per batch: later entries of the batch wait for the same sync.
    if (batched && written && !SyncBatch::joined(this)) {
        std::weak_ptr<FileAppender> weak = std::static_pointer_cast<FileAppender>(Appender::shared_from_this());
        SyncBatch::join(this, [weak] {
            if (auto self = weak.lock()) {
                self->syncPendingWrites();
            }
        });
    }
}

void FileAppender::syncPendingWrites()
{
    auto sync = [this] {
        if (syncPending_ && fileHandle_) {
            ::fsync(fileHandle_.get());
        }
        syncPending_ = false;
    };
    if (fileQueue_.isCurrent()) {
        sync();
    } else {
        fileQueue_.sync(sync);
    }
}

FileAppender::Preparation FileAppender::prepareFileForWriting()
{
    assertOnFileQueue();
    const std::int64_t limit = settings_.maxFileSize.value_or(std::numeric_limits<std::int64_t>::max());
    if (fileHandle_) {
        off_t size = endOffset(fileHandle_);
        if (limit > 0 && size < limit) {
            return Preparation::continues;
        }
        return beginNewFile();
    }
    // Files begun by a writer that was killed before moving them into place.
    std::error_code ignored;
    if (std::filesystem::is_directory(folder_, ignored)) {
        platform::removeStaleTemporaryFiles(
            folder_, [this](std::string_view target) { return pattern_.matches(target); });
    }
    auto files = sortedLogFiles();
    if (!currentFile_ && !files.empty() && itemExists(files.back())) {
        auto handle = openForWriting(files.back());
        if (!handle) {
            return Preparation::failed;
        }
        // The newest file is the one a killed writer may have left mid-entry,
        // also when that entry pushed it past the size limit.
        repairInterruptedAppend(handle.get());
        off_t size = endOffset(handle);
        if (limit > 0 && size < limit) {
            setCurrentFile(files.back(), std::move(handle));
            return Preparation::continues;
        }
    }
    return beginNewFile();
}

FileAppender::Preparation FileAppender::beginNewFile()
{
    assertOnFileQueue();
    closeCurrentFile();
    configureLogsDirectory();
    enforceMaxFileAge();

    std::string name = baseName_ + "~";
    fileNameDateFormatter().append(name, platform::Clock::current().now());
    name += extension_;
    auto path = folder_ / name;

    // The file appears with its prefix in one step (written beside it and
    // moved into place), so no kill leaves a file without its framing.
    bool created = false;
    if (!itemExists(path)) {
        const std::string_view prefix = settings_.filePrefix ? std::string_view(*settings_.filePrefix) : "";
        auto error = platform::writeFileAtomically(path, prefix, {.mode = newFileMode, .replaceExisting = false});
        if (error && error != std::errc::file_exists) {
            return Preparation::failed;
        }
        created = !error;
    }
    // The file-protection attribute has no counterpart here.
    if (created) {
        enforceMaxFileCount(path);
    }
    auto handle = openForWriting(path);
    if (!handle) {
        return Preparation::failed;
    }
    setCurrentFile(path, std::move(handle));
    // A file taken up again is continued like a reopened one, so its framing
    // (a JSON array, say) stays whole.
    return created ? Preparation::begun : Preparation::continues;
}

void FileAppender::closeCurrentFile(bool tellDelegate)
{
    assertOnFileQueue();
    if (!currentFile_) {
        return;
    }
    watch_.reset();
    // Entries written in a batch that has not synced yet reach the disk before the file is let go.
    if (syncPending_ && fileHandle_) {
        ::fsync(fileHandle_.get());
    }
    syncPending_ = false;
    fileHandle_.reset();
    auto closed = std::move(*currentFile_);
    currentFile_.reset();
    if (tellDelegate && itemExists(closed)) {
        if (auto listener = delegate()) {
            listener->didCloseFile(*this, closed);
        }
    }
}

void FileAppender::configureLogsDirectory()
{
    assertOnFileQueue();
    if (itemExists(folder_)) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        Log::reportError(error, "Unable to configure \"" + fileURLText(folder_, true) + "\".",
            CallSite(sourceFile, "configureLogsDirectory()", __LINE__));
    }
}

std::vector<std::filesystem::path> FileAppender::sortedLogFiles() const
{
    return sortedByCreationDate(directoryContents(folder_, &pattern_));
}

void FileAppender::enforceMaxFileAge()
{
    assertOnFileQueue();
    if (!settings_.maxFileAge || !(*settings_.maxFileAge > 0)) {
        return;
    }
    auto now = platform::Clock::current().now();
    for (const auto& file : directoryContents(folder_, &pattern_)) {
        auto created = creationDate(file);
        if (!created) {
            Log::reportError(lastError(), "Unable to delete \"" + fileURLText(file) + "\".",
                CallSite(sourceFile, "enforceMaxFileAge()", __LINE__));
            continue;
        }
        if (std::chrono::duration<double>(now - *created).count() >= *settings_.maxFileAge) {
            deleteFile(file);
        }
    }
}

void FileAppender::enforceMaxFileCount(const std::filesystem::path& keep)
{
    assertOnFileQueue();
    if (!settings_.maxFileCount) {
        return;
    }
    auto files = sortedLogFiles();
    auto limit = static_cast<std::size_t>(*settings_.maxFileCount);
    if (files.size() <= limit) {
        return;
    }
    // The file just begun is never among the deleted ones, even when another
    // file claims a later date.
    std::size_t excess = files.size() - limit;
    for (const auto& file : files) {
        if (excess == 0) {
            break;
        }
        if (file == keep) {
            continue;
        }
        deleteFile(file);
        --excess;
    }
}

void FileAppender::deleteFile(const std::filesystem::path& file)
{
    assertOnFileQueue();
    auto listener = delegate();
    if (listener) {
        listener->willDeleteFile(*this, file);
    }
    if (::unlink(file.c_str()) == 0) {
        if (listener) {
            listener->didDeleteFile(*this, file);
        }
        return;
    }
    auto error = lastError();
    Log::reportError(
        error, "Unable to delete file: " + fileURLText(file), CallSite(sourceFile, "deleteFile(at:)", __LINE__));
    if (listener) {
        listener->didFailToDeleteFile(*this, file, error);
    }
}

void FileAppender::setCurrentFile(const std::filesystem::path& file, platform::FileDescriptor handle)
{
    assertOnFileQueue();
    fileHandle_ = std::move(handle);
    currentFile_ = file;
    std::weak_ptr<FileAppender> weak = std::static_pointer_cast<FileAppender>(Appender::shared_from_this());
    watch_ = FileWatch::start(file, fileQueue_, [weak] {
        if (auto self = weak.lock()) {
            self->currentFileChanged();
        }
    });
    if (auto listener = delegate()) {
        listener->didOpenFile(*this, file);
    }
}

void FileAppender::currentFileChanged()
{
    assertOnFileQueue();
    if (!currentFile_ || !fileHandle_) {
        return;
    }
    // The watch also hears attribute changes; only a file that is no longer
    // at its place (deleted, renamed, moved) is followed by a new one.
    struct stat open { };
    struct stat named { };
    if (::fstat(fileHandle_.get(), &open) == 0 && ::stat(currentFile_->c_str(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino && open.st_nlink > 0) {
        return;
    }
    beginNewFile();
}

void FileAppender::flushFiles(std::optional<std::filesystem::path> destination)
{
    std::weak_ptr<FileFlusherDelegate> self = std::static_pointer_cast<FileAppender>(Appender::shared_from_this());
    LogFileFlusher::make(self, pattern_, fileQueue_, settings_.fileProtection, folder_)
        ->flushFiles(std::move(destination));
}

void FileAppender::startAutomaticFlushing()
{
    bool hasTarget = settings_.flushDirectory || flushingDelegate();
    if (!hasTarget || !settings_.flushInterval || !(*settings_.flushInterval > 0)) {
        return;
    }
    std::weak_ptr<FileAppender> weak = std::static_pointer_cast<FileAppender>(Appender::shared_from_this());
    fileQueue_.async([weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!self->flushTimer_) {
            self->flushTimer_
                = std::make_unique<RepeatingTimer>(*self->settings_.flushInterval, self->fileQueue_, [weak] {
                      if (auto appender = weak.lock()) {
                          appender->flushFiles(appender->settings_.flushDirectory);
                      }
                  });
        }
        self->flushTimer_->resume();
    });
}

void FileAppender::stopAutomaticFlushing()
{
    std::weak_ptr<FileAppender> weak = std::static_pointer_cast<FileAppender>(Appender::shared_from_this());
    fileQueue_.async([weak] {
        if (auto self = weak.lock(); self && self->flushTimer_) {
            self->flushTimer_->suspend();
        }
    });
}

void FileAppender::didFlush(FileFlusher&, const std::vector<std::filesystem::path>& files,
    const std::filesystem::path& destination, Completion completion)
{
    if (auto listener = flushingDelegate()) {
        listener->didFlush(*this, files, destination, std::move(completion));
    }
}

void FileAppender::didFailToFlushFiles(FileFlusher&, const std::optional<std::filesystem::path>& destination)
{
    if (auto listener = flushingDelegate()) {
        listener->didFailToFlushFiles(*this, destination);
    }
}

} // namespace foundation::logging
