#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/logging/FlushedLogRetention.h"
#include "app/logging/PeriodicUploadTimer.h"
#include "foundation/logging/LogFileFlusher.h"
#include "platform/reactive/Cancellable.h"

namespace foundation::logging {
class FileAppender;
class LogManager;
} // namespace foundation::logging
namespace platform {
class UserDefaults;
}

namespace vitrane::app {

class ConfigurationGetValueProtocol;

// The application's logging: the log folders, the root logger (system log and "Console.log"),
// the "events" and "analytics" loggers with their rotating files, the view engine's sink, the
// analytics upload timer and the health check. Flushed analytics files are zipped and uploaded.
// One per process (shared()); made with its whole set-up on first use.
class QVALogManager final : public foundation::logging::FileFlusherDelegate,
                            public std::enable_shared_from_this<QVALogManager> {
public:
    struct Settings {
        // Where the loggers are registered; the shared log manager when null.
        std::shared_ptr<foundation::logging::LogManager> logManager;
        // The timers' intervals; the defaults until one is given (setConfiguration).
        std::shared_ptr<const ConfigurationGetValueProtocol> configuration;
        // Where "deviceIDKey" is read; the standard defaults when null.
        std::shared_ptr<platform::UserDefaults> userDefaults;
        // Uniform in [0, 1): the analytics timer's first delay as a share of its interval.
        std::function<double()> random;
        // What is kept of the flushed console and event logs.
        FlushedLogRetention retention;
        // Makes the new manager's sink the view engine's.
        bool installsViewEngineSink = true;
        // Makes an ExtensionLogger of the new manager TamselKit's sink, kept for the process.
        bool installsTamselKitSink = true;
    };

    // The process's manager, made (with the whole set-up) by the first call from any thread.
    static const std::shared_ptr<QVALogManager>& shared();
    // A manager of its own (tests); the shared one is made with default settings.
    static std::shared_ptr<QVALogManager> make(Settings settings);
    ~QVALogManager() override;
    QVALogManager(const QVALogManager&) = delete;
    QVALogManager& operator=(const QVALogManager&) = delete;

    // The configuration the timers read from now on; any thread.
    void setConfiguration(std::shared_ptr<const ConfigurationGetValueProtocol> configuration);

    // Null when the analytics logger could not be set up.
    const std::shared_ptr<foundation::logging::FileAppender>& analyticsFileAppender() const
    {
        return analyticsFileAppender_;
    }

    // Restart the timers (the old one stops first); from any thread, the work is done on the
    // main queue.
    void startAnalyticsUploadTimer();
    void startHealthCheckTimer();
    // On "QVA.configurationDidChange", and once from the start-up block of the lifecycle: both
    // timers restarted.
    void appConfigChanged();

    // The analytics timer's action: a flush without completion.
    void uploadLogs();
    // Flushes the closed analytics files into "logs/flushed" (when there is an analytics file
    // appender); the completion runs on the main queue 30 seconds later either way.
    void flushAnalyticsLogs(std::function<void()> completion);
    // The health timer's action: without "deviceIDKey" an error system event.
    void sendHealthEventPing();

    // One analytics record: written forced at info by the "analytics" logger of the shared
    // manager (made first when needed); nothing without that logger.
    static void logAnalytics(std::string_view message);
    // The same through this manager's loggers.
    void writeAnalytics(std::string_view message);

    // For the device-management bridge: lines through the log front, texts as system events.
    static void logDebug(std::string_view file, std::string_view function, std::int64_t line, std::string_view message);
    static void logError(std::string_view file, std::string_view function, std::int64_t line, std::string_view message);
    static void logSystemInfo(std::string_view message);
    static void logSystemError(std::string_view message);

    // FileFlusherDelegate, for the analytics file appender (called on its file queue).
    void didFlush(foundation::logging::FileFlusher& flusher, const std::vector<std::filesystem::path>& files,
        const std::filesystem::path& destination, Completion completion) override;
    void didFailToFlushFiles(
        foundation::logging::FileFlusher& flusher, const std::optional<std::filesystem::path>& destination) override;

private:
    struct Private {
        explicit Private() = default;
    };
    class RetentionDelegate;

public:
    QVALogManager(Private, Settings settings);

private:
    void setUpLogging();
    void setUpAnalyticsLogger();
    double configuredInterval(std::string_view key, double defaultValue) const;
    bool configuredFlag(std::string_view key, bool defaultValue) const;
    std::shared_ptr<foundation::logging::FileAppender> makeFileAppender(const std::filesystem::path& folder,
        const std::string& fileName, std::string_view format,
        std::weak_ptr<foundation::logging::FileFlusherDelegate> flushingDelegate) const;

    Settings settings_;
    std::shared_ptr<foundation::logging::LogManager> logManager_;
    std::shared_ptr<platform::UserDefaults> userDefaults_;
    mutable std::mutex configurationMutex_;
    std::shared_ptr<const ConfigurationGetValueProtocol> configuration_;

    std::filesystem::path flushedFolder_;
    std::shared_ptr<foundation::logging::FileAppender> analyticsFileAppender_;
    std::shared_ptr<RetentionDelegate> retentionDelegate_;
    platform::AnyCancellable configurationObservation_;

    // Main queue only.
    PeriodicUploadTimer analyticsUploadTimer_;
    PeriodicUploadTimer healthStatusCheckTimer_;
};

} // namespace vitrane::app
