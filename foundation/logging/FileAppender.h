#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "foundation/logging/Appender.h"
#include "foundation/logging/FileAdditions.h"
#include "foundation/logging/LogFileFlusher.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/FileDescriptor.h"

namespace foundation::logging {

class FileAppender;
class FileWatch;
class RepeatingTimer;

// Told, on the appender's file queue, about its files. Held weakly.
class FileAppenderDelegate {
public:
    virtual ~FileAppenderDelegate() = default;
    virtual void willDeleteFile(FileAppender&, const std::filesystem::path&) { }
    virtual void didDeleteFile(FileAppender&, const std::filesystem::path&) { }
    virtual void didFailToDeleteFile(FileAppender&, const std::filesystem::path&, const std::error_code&) { }
    // A file became the current one (newly begun or reopened).
    virtual void didOpenFile(FileAppender&, const std::filesystem::path&) { }
    // The current file was closed and is still on disk.
    virtual void didCloseFile(FileAppender&, const std::filesystem::path&) { }
};

// A flusher that can also flush by itself, periodically.
class AutomaticFileFlusher : public FileFlusher {
public:
    virtual std::optional<double> flushInterval() const = 0;
    virtual void startAutomaticFlushing() = 0;
    virtual void stopAutomaticFlushing() = 0;
};

// Writes entries into rotating files in one folder. For the file name
// "Console.log" the files are Console~<yyyy-MM-dd~HH_mm_ss.SSS>.log (the time
// they were begun, GMT). The newest file is reopened and continued while it
// is below the size limit; a full file is closed and a new one begun, and the
// count and age limits then delete the oldest files. A file reads: prefix,
// entry, delimiter, entry, ..., suffix - after every entry (with "[", "," and
// "]" it is always one JSON array). When the current file is deleted, renamed
// or moved away (also by a flush), a new file is begun at once.
//
// The files stay whole whatever happens to the writer: a new file appears
// with its prefix in one step; an entry whose write fails (a full disk) is
// taken back at once and reported once until writing works again; and an
// entry whose write a kill cut short is taken back when the file is opened
// next (each write is recorded on the file first, as an extended attribute).
//
// All file work runs on the serial file queue; append() waits until the entry
// is written and synced to disk. Inside a SyncBatch it waits until the entry
// is written, and the batch syncs the file once for all its entries (closing
// or replacing the file syncs it first). Delegates are called on the file queue, so
// they must not log synchronously through a logger that writes here, and
// nobody may call append() from the file queue itself.
class FileAppender final : public Appender, public AutomaticFileFlusher, public FileFlusherDelegate {
public:
    struct Settings {
        // The appender's own formatter; when absent, the logger's default.
        EntryFormatterPtr formatter;
        std::filesystem::path directory;
        // The base name and extension of the files, e.g. "Console.log".
        std::string fileName;
        // Kept and written to configurations; Linux has no such attribute.
        std::string fileProtection = std::string(defaultFileProtection);
        // Seconds: files this old or older are deleted when a file is begun.
        std::optional<double> maxFileAge;
        // Bytes from which a new file is begun; 0 or less: one entry per file.
        std::optional<std::int64_t> maxFileSize;
        // Files kept; a value below 1 is taken as 1 (and reported once).
        std::optional<std::int64_t> maxFileCount;
        std::optional<std::string> entryDelimiter;
        std::optional<std::string> filePrefix;
        std::optional<std::string> fileSuffix;
        // Default: a serial queue of the appender's own.
        std::optional<platform::DispatchQueue> fileQueue;
        std::optional<std::filesystem::path> flushDirectory;
        // Seconds between automatic flushes; they start at creation when a
        // flushing delegate is given.
        std::optional<double> flushInterval;
        std::weak_ptr<FileFlusherDelegate> flushingDelegate;
        std::weak_ptr<FileAppenderDelegate> delegate;
    };

    static constexpr std::string_view defaultFileProtection = "NSFileProtectionCompleteUntilFirstUserAuthentication";

    static std::shared_ptr<FileAppender> make(Settings settings);
    ~FileAppender() override;

    struct Private;
    FileAppender(const Private&, Settings settings);

    // Appender
    AppenderDescription appenderDescription() override;
    EntryFormatterPtr formatter() const override { return settings_.formatter; }
    void append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter) override;

    const Settings& settings() const { return settings_; }
    const std::filesystem::path& directory() const { return settings_.directory; }
    const std::string& fileName() const { return settings_.fileName; }
    const platform::DispatchQueue& fileQueue() const { return fileQueue_; }
    // The names of this appender's files.
    const FileNamePattern& fileNamePattern() const { return pattern_; }
    // The file being written, read on the file queue.
    std::optional<std::filesystem::path> currentFile() const;

    std::shared_ptr<FileAppenderDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<FileAppenderDelegate>& delegate);
    std::shared_ptr<FileFlusherDelegate> flushingDelegate() const;
    // Does not start or stop automatic flushing.
    void setFlushingDelegate(const std::shared_ptr<FileFlusherDelegate>& delegate);

    // FileFlusher: moves the files (also the current one) into the
    // destination, or a private temporary folder; the outcome goes to the
    // flushing delegate with this appender as the flusher.
    void flushFiles(std::optional<std::filesystem::path> destination) override;

    // AutomaticFileFlusher: flushes into flushDirectory every flushInterval
    // seconds, first one interval after the start.
    std::optional<double> flushInterval() const override { return settings_.flushInterval; }
    void startAutomaticFlushing() override;
    void stopAutomaticFlushing() override;

    // FileFlusherDelegate: forwards the flushers' outcomes to the flushing delegate.
    void didFlush(FileFlusher& flusher, const std::vector<std::filesystem::path>& files,
        const std::filesystem::path& destination, Completion completion) override;
    void didFailToFlushFiles(FileFlusher& flusher, const std::optional<std::filesystem::path>& destination) override;

private:
    enum class Preparation { continues, begun, failed };

    Preparation prepareFileForWriting();
    // begun for a new file; continues when a file of the same name (begun
    // within the same millisecond) is taken up again.
    Preparation beginNewFile();
    void closeCurrentFile(bool tellDelegate = true);
    void configureLogsDirectory();
    void enforceMaxFileAge();
    void enforceMaxFileCount(const std::filesystem::path& keep);
    void deleteFile(const std::filesystem::path& file);
    void setCurrentFile(const std::filesystem::path& file, platform::FileDescriptor handle);
    void currentFileChanged();
    // Syncs the current file when entries written in a batch wait for it.
    void syncPendingWrites();
    std::vector<std::filesystem::path> sortedLogFiles() const;
    void assertOnFileQueue() const;

    const Settings settings_;
    const platform::DispatchQueue fileQueue_;
    // Where the files are: the folder of directory / fileName.
    const std::filesystem::path folder_;
    // "Console" and ".log" for "Console.log".
    const std::string baseName_;
    const std::string extension_;
    const FileNamePattern pattern_;

    // On the file queue only.
    platform::FileDescriptor fileHandle_;
    std::optional<std::filesystem::path> currentFile_;
    std::unique_ptr<FileWatch> watch_;
    std::unique_ptr<RepeatingTimer> flushTimer_;
    // A write failed and was reported; cleared by the next write that works.
    bool writeFailing_ = false;
    // Entries were written in a SyncBatch and the file was not synced since.
    bool syncPending_ = false;
    // The text of the entry being written (file queue only), kept between entries so that
    // writing one allocates nothing.
    std::string entryText_;

    mutable std::mutex delegateMutex_;
    std::weak_ptr<FileFlusherDelegate> flushingDelegate_;
    std::weak_ptr<FileAppenderDelegate> delegate_;
};

} // namespace foundation::logging
