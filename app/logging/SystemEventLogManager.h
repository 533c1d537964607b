#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/logging/PeriodicUploadTimer.h"
#include "foundation/logging/Level.h"
#include "foundation/logging/LogFileFlusher.h"
#include "viewengine/engine/SystemEvent.h"

namespace foundation::logging {
class FileAppender;
class LogManager;
} // namespace foundation::logging
namespace vitrane::core {
class Package;
}

namespace vitrane::app {

class ConfigurationGetValueProtocol;
class SystemInformation;

// The system-event sink's logger: every system event becomes one record line in
// "SystemError.log" (the "systemevent" logger, level error, info records forced through), and a
// repeating timer flushes the closed files into "logs/flushed", from where they are archived and
// uploaded as system-event logs. One per process (shared()), set up at creation.
class SystemEventLogManager final : public foundation::logging::FileFlusherDelegate,
                                    public vitrane::ui::SystemEventLogger,
                                    public std::enable_shared_from_this<SystemEventLogManager> {
public:
    struct Settings {
        // Where the logger is registered; the shared log manager when null.
        std::shared_ptr<foundation::logging::LogManager> logManager;
        // The timer's interval; the default until one is given (setConfiguration).
        std::shared_ptr<const ConfigurationGetValueProtocol> configuration;
        // Uniform in [0, 1): the timer's first delay as a share of its interval.
        std::function<double()> random;
        // Where the store number and the lifecycle come from; the shared one when null.
        std::shared_ptr<SystemInformation> systemInformation;
    };

    // The process's manager, made once (also under racing first uses).
    static const std::shared_ptr<SystemEventLogManager>& shared();
    static std::shared_ptr<SystemEventLogManager> make(Settings settings);
    ~SystemEventLogManager() override;
    SystemEventLogManager(const SystemEventLogManager&) = delete;
    SystemEventLogManager& operator=(const SystemEventLogManager&) = delete;

    // The configuration the timer reads from now on; any thread.
    void setConfiguration(std::shared_ptr<const ConfigurationGetValueProtocol> configuration);
    // Null when the folders could not be made.
    const std::shared_ptr<foundation::logging::FileAppender>& errorFileAppender() const { return errorFileAppender_; }

    // The package shown now (held weakly).
    std::shared_ptr<vitrane::core::Package> package() const;
    void setPackage(const std::shared_ptr<vitrane::core::Package>& package);

    // (Re)starts the upload timer: "SystemEventUploadTimerInterval" (0 or less: 1800 s), first
    // fire at a random share of it. Any thread; the work is done on the main queue.
    void startSystemEventUploadTimer();
    // The timer's action: the closed files flushed into "logs/flushed".
    void uploadLogs();

    // An event of the sink: "SystemInfo" at info or "SystemError" at error, with its one entry.
    void log(const vitrane::ui::SystemEvent& event) override;
    // One record; any thread (written on the main queue, in order of arrival there).
    void log(const std::string& eventName, const std::string& eventType, std::map<std::string, std::string> attributes,
        foundation::logging::Level level);

    // FileFlusherDelegate, for the "SystemError.log" appender (called on its file queue).
    void didFlush(foundation::logging::FileFlusher& flusher, const std::vector<std::filesystem::path>& files,
        const std::filesystem::path& destination, Completion completion) override;
    void didFailToFlushFiles(
        foundation::logging::FileFlusher& flusher, const std::optional<std::filesystem::path>& destination) override;

private:
    struct Private {
        explicit Private() = default;
    };

public:
    SystemEventLogManager(Private, Settings settings);

private:
    void setUpLogging();
    double uploadInterval() const;

    Settings settings_;
    std::shared_ptr<foundation::logging::LogManager> logManager_;
    mutable std::mutex mutex_;
    std::shared_ptr<const ConfigurationGetValueProtocol> configuration_;
    std::weak_ptr<vitrane::core::Package> package_;

    std::filesystem::path flushedFolder_;
    std::shared_ptr<foundation::logging::FileAppender> errorFileAppender_;
    // Main queue only.
    PeriodicUploadTimer systemEventUploadTimer_;
};

} // namespace vitrane::app
