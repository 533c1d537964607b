#pragma once

#include <any>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "enveloq/Export.h"

namespace enveloq {

// A dictionary of the diagnostic capture: values of any type by text key.
using Dictionary = std::map<std::string, std::any>;
// Called with what the capture reports as it goes; nothing when it had nothing to say.
using ProgressHandler = std::function<void(const std::optional<Dictionary>& progress)>;
// The same as the error-slot form takes it: null for nothing.
using ProgressBlock = std::function<void(const Dictionary* progress)>;

// A failed capture or cancellation, with the capture's own error.
class ENVELOQ_EXPORT SysreportError : public std::exception {
public:
    explicit SysreportError(Error error);
    const Error& error() const { return error_; }
    const char* what() const noexcept override;

private:
    Error error_;
};

// Starts diagnostic captures: a zip archive of the program's log files and a
// facts file. From its creation until it goes it writes every started and
// stopped notification of captures posted on the process's default
// notification centre to its output (standard output unless told).
class ENVELOQ_EXPORT SysreportManager {
public:
    static constexpr const char* sysreportStartedNotification = "com.vastel.sysreport.sysreportStarted";
    static constexpr const char* sysreportStoppedNotification = "com.vastel.sysreport.sysreportStopped";

    // The observations of the notifications; cancelled when the manager goes.
    struct Subscriptions;

    SysreportManager();
    // Writes to the file descriptor instead of standard output (it stays the caller's).
    explicit SysreportManager(int fileDescriptor);
    virtual ~SysreportManager();
    SysreportManager(const SysreportManager&) = delete;
    SysreportManager& operator=(const SysreportManager&) = delete;

    virtual Subscriptions& subscriptions();
    // Observes the started and stopped notifications, in that order, from any sender.
    virtual void observeSysreportNotifications();
    // Writes the options line, then captures into "outputPath/archiveName" on
    // the caller's thread. `archiveName` must be a single file name. Throws
    // SysreportError when the capture fails or is cancelled.
    virtual void startSysreport(
        const std::string& outputPath, const std::string& archiveName, ProgressHandler progressHandler = nullptr);
    // The same; false on failure, with the error in `error` when given.
    bool startSysreportWithOutputPath(
        const std::string& outputPath, const std::string& archiveName, Error* error, ProgressBlock progressHandler);

    // Cancels the running capture, from any thread: its start then fails.
    // Throws SysreportError when none runs.
    static void cancelActiveSysreport();
    static bool cancelActiveSysreportAndReturnError(Error* error);

private:
    void write(const std::string& text) const;

    std::unique_ptr<Subscriptions> subscriptions_;
    int fileDescriptor_;
};

} // namespace enveloq
