#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "enveloq/SysreportManager.h"

namespace enveloq::detail {

// The diagnostic capture the manager drives: a zip archive at "baseDirectory/archiveName" (the
// two texts of the options) holding the program's log files under "logs/" and a facts file
// "facts.txt" (system release, kernel, host, time, free space). The archive is written under a
// temporary name beside it and renamed when complete, so a failed or cancelled capture leaves
// nothing. Around a capture it posts the started and stopped notifications on the default
// notification centre; it runs on the caller's thread and calls the progress block there, with a
// dictionary for each step and with none once the archive is in place. One capture runs at a
// time; cancelActiveSysreportWithError() stops it from any thread.
class DiagnosticArchiver {
public:
    using ProgressBlock = std::function<void(const Dictionary* progress)>;

    static constexpr const char* errorDomain = "com.vastel.sysreport";
    enum ErrorCode : std::int64_t {
        invalidOptions = 1,
        invalidArchiveName = 2,
        alreadyRunning = 3,
        cancelled = 4,
        notRunning = 5,
        writeFailed = 6,
    };
    static constexpr const char* factsFileName = "facts.txt";

    // The process-wide archiver the manager uses (replaceable, so tests can watch its calls).
    static std::shared_ptr<DiagnosticArchiver> shared();
    static void setShared(std::shared_ptr<DiagnosticArchiver> archiver);

    DiagnosticArchiver();
    virtual ~DiagnosticArchiver();

    // The archive's path; nothing on failure, with `error` filled when given.
    virtual std::optional<std::filesystem::path> sysreportWithMetadata(
        const Dictionary& options, Error* error, const ProgressBlock& progress);
    virtual bool cancelActiveSysreportWithError(Error* error);

    // The program's log folder: "PLNPersistentData/logs" in the user's documents folder unless set.
    std::filesystem::path logsFolder() const;
    void setLogsFolder(std::filesystem::path folder);
    // Folders whose files never enter an archive, even when they lie in the log folder: the
    // secret store's and the defaults' folders.
    static std::vector<std::filesystem::path> privateFolders();

private:
    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> logsFolder_;
    // The running capture's cancel flag; null when none runs.
    std::shared_ptr<std::atomic<bool>> active_;
};

} // namespace enveloq::detail
