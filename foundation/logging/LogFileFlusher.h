#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/logging/FileAdditions.h"
#include "platform/dispatch/DispatchQueue.h"

namespace foundation::logging {

// What happens to flushed log files once the delegate has dealt with them.
enum class FileFlusherAction { restoreFiles, deleteFiles, none };

// Something that can take its log files out of their folder into another one
// (absent: a private temporary folder).
class FileFlusher {
public:
    virtual ~FileFlusher() = default;
    virtual void flushFiles(std::optional<std::filesystem::path> destination) = 0;
};

// Hears the outcome of flushes, on the flusher's file queue. Held weakly.
class FileFlusherDelegate {
public:
    using Completion = std::function<void(FileFlusherAction)>;

    virtual ~FileFlusherDelegate() = default;
    // The moved files at their new place, in the order they were moved, and
    // the folder they went to. Call the completion (once, from any thread,
    // now or later) when done with them; never called, the files stay.
    virtual void didFlush(FileFlusher& flusher, const std::vector<std::filesystem::path>& files,
        const std::filesystem::path& destination, Completion completion)
        = 0;
    // Nothing was moved: the destination (as asked for) is not an existing
    // folder, or the temporary folder could not be made.
    virtual void didFailToFlushFiles(FileFlusher& flusher, const std::optional<std::filesystem::path>& destination) = 0;
};

// Flushes the files of one pattern out of a source folder, working on the
// file queue it is given (the appender's, so a flush never overlaps a write).
// Without a destination the files go to a folder of this flusher's own in the
// per-user private folder of the logging package:
// <private folder>/Backups/<source folder name>/<unique name>.
class LogFileFlusher final : public FileFlusher, public std::enable_shared_from_this<LogFileFlusher> {
public:
    static std::shared_ptr<LogFileFlusher> make(std::weak_ptr<FileFlusherDelegate> delegate, FileNamePattern pattern,
        platform::DispatchQueue fileQueue, std::string fileProtection, std::filesystem::path sourceDirectory);

    // Returns at once; the flush runs on the file queue. Empty files are left
    // where they are.
    void flushFiles(std::optional<std::filesystem::path> destination) override;

    const FileNamePattern& pattern() const { return pattern_; }
    const platform::DispatchQueue& fileQueue() const { return fileQueue_; }
    const std::filesystem::path& sourceDirectory() const { return sourceDirectory_; }

    // The flusher's own folder, made on first use (only on the file queue);
    // absent, for good, when it could not be made.
    std::optional<std::filesystem::path> temporaryDirectory();

    struct Private;
    LogFileFlusher(const Private&, std::weak_ptr<FileFlusherDelegate> delegate, FileNamePattern pattern,
        platform::DispatchQueue fileQueue, std::string fileProtection, std::filesystem::path sourceDirectory);

private:
    void flush(const std::optional<std::filesystem::path>& destination);
    void cleanUp(FileFlusherAction action, const std::vector<std::filesystem::path>& moved, bool usedTemporary);

    std::weak_ptr<FileFlusherDelegate> delegate_;
    const FileNamePattern pattern_;
    const platform::DispatchQueue fileQueue_;
    const std::string fileProtection_;
    const std::filesystem::path sourceDirectory_;
    bool temporaryDirectoryMade_ = false;
    std::optional<std::filesystem::path> temporaryDirectory_;
};

} // namespace foundation::logging
