#include "app/logging/QVALogManager.h"

#include <condition_variable>
#include <mutex>
#include <random>
#include <system_error>

#include "app/configuration/BaseConfiguration.h"
#include "app/configuration/Configuration.h"
#include "app/folders/AppFolder.h"
#include "app/logging/ExtensionLogger.h"
#include "app/logging/LogFolders.h"
#include "app/logging/LogUploader.h"
#include "app/logging/PeriodicUploadTimer.h"
#include "app/logging/QVUILogger.h"
#include "foundation/logging/BasicEntryFormatter.h"
#include "foundation/logging/Configuration.h"
#include "foundation/logging/FileAppender.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/Logger.h"
#include "foundation/logging/MutexPolicy.h"
#include "foundation/logging/OSLogAppender.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/identity/AppIdentity.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/engine/SystemEvent.h"

#include <tamselkit/TMKLogger.h>

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::logging::Level;
using foundation::logging::Log;
using foundation::logging::LogName;

namespace {

constexpr std::string_view consoleFormat = "${date(yyyy/MM/dd HH:mm:ss.SSS)} [${level(capitalized)}] ${message}";
constexpr std::string_view systemLogFormat = "[${level(capitalized)}] ${message}";
constexpr std::string_view messageFormat = "${message}";
constexpr std::int64_t maxLogFileSize = 1024 * 1024;
constexpr std::int64_t maxLogFileCount = 7;
constexpr double automaticFlushInterval = 21600;
constexpr double flushCompletionDelay = 30;

const LogName& eventsLogName()
{
    static const LogName name(".events");
    return name;
}

const LogName& analyticsLogName()
{
    static const LogName name(".analytics");
    return name;
}

// An error code as the system describes it.
std::string errorText(const std::error_code& error)
{
    return error.message();
}

// Makes the folder with its parents; an existing folder is fine, anything else in its place not.
std::error_code makeFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error && !fs::is_directory(folder, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    return error;
}

double uniformRandom()
{
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    const std::lock_guard lock(mutex);
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

void sendSystemEvent(vitrane::ui::SystemEventType type, std::string message)
{
    vitrane::ui::SystemEventManager::shared()->send(type, std::move(message));
}

} // namespace

// Keeps the flushed console and event logs within their limits after each of their flushes; the
// flushed files stay where the flush put them.
class QVALogManager::RetentionDelegate final : public foundation::logging::FileFlusherDelegate {
public:
    RetentionDelegate(FlushedLogRetention retention, fs::path folder)
        : retention_(std::move(retention))
        , folder_(std::move(folder))
    {
    }
    // No prune outlives the manager: one still running (it reads the clock and the folder) ends
    // before the manager's owner goes on to change either. A count under a lock of its own, not a
    // queue's sync, so that this also holds when the shared manager goes at the program's exit.
    ~RetentionDelegate() override
    {
        std::unique_lock lock(pending_->mutex);
        pending_->idle.wait(lock, [this] { return pending_->running == 0; });
    }
    RetentionDelegate(const RetentionDelegate&) = delete;
    RetentionDelegate& operator=(const RetentionDelegate&) = delete;

    void pruneSoon() const
    {
        {
            const std::lock_guard lock(pending_->mutex);
            ++pending_->running;
        }
        platform::DispatchQueue::global(platform::QoS::background)
            .async([retention = retention_, folder = folder_, pending = pending_] {
                retention.prune(folder);
                const std::lock_guard lock(pending->mutex);
                if (--pending->running == 0)
                    pending->idle.notify_all();
            });
    }

    void didFlush(foundation::logging::FileFlusher&, const std::vector<fs::path>&, const fs::path&,
        Completion completion) override
    {
        completion(foundation::logging::FileFlusherAction::none);
        pruneSoon();
    }
    void didFailToFlushFiles(foundation::logging::FileFlusher&, const std::optional<fs::path>&) override { }

private:
    struct Pending {
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
    };

    const FlushedLogRetention retention_;
    const fs::path folder_;
    const std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
};

const std::shared_ptr<QVALogManager>& QVALogManager::shared()
{
    static const std::shared_ptr<QVALogManager> instance = make(Settings{});
    return instance;
}

std::shared_ptr<QVALogManager> QVALogManager::make(Settings settings)
{
    auto manager = std::make_shared<QVALogManager>(Private{}, std::move(settings));
    manager->setUpLogging();
    std::weak_ptr<QVALogManager> weak = manager;
    manager->configurationObservation_ = platform::NotificationCenter::defaultCenter().observe(
        std::string(configurationDidChangeNotification), {}, std::nullopt, [weak](const platform::Notification&) {
            if (const auto self = weak.lock())
                self->appConfigChanged();
        });
    return manager;
}

QVALogManager::QVALogManager(Private, Settings settings)
    : settings_(std::move(settings))
    , logManager_(settings_.logManager ? settings_.logManager : foundation::logging::LogManager::shared())
    , userDefaults_(settings_.userDefaults ? settings_.userDefaults : platform::UserDefaults::standard())
    , configuration_(settings_.configuration)
{
    if (!settings_.random)
        settings_.random = uniformRandom;
}

QVALogManager::~QVALogManager()
{
    analyticsUploadTimer_.cancel();
    healthStatusCheckTimer_.cancel();
}

void QVALogManager::setConfiguration(std::shared_ptr<const ConfigurationGetValueProtocol> configuration)
{
    const std::lock_guard lock(configurationMutex_);
    configuration_ = std::move(configuration);
}

std::shared_ptr<foundation::logging::FileAppender> QVALogManager::makeFileAppender(const fs::path& folder,
    const std::string& fileName, std::string_view format,
    std::weak_ptr<foundation::logging::FileFlusherDelegate> flushingDelegate) const
{
    foundation::logging::FileAppender::Settings appender;
    appender.formatter = std::make_shared<foundation::logging::BasicEntryFormatter>(format, true);
    appender.directory = folder;
    appender.fileName = fileName;
    appender.maxFileSize = maxLogFileSize;
    appender.maxFileCount = maxLogFileCount;
    appender.entryDelimiter = "\n";
    appender.flushDirectory = flushedFolder_;
    appender.flushInterval = automaticFlushInterval;
    appender.flushingDelegate = std::move(flushingDelegate);
    return foundation::logging::FileAppender::make(std::move(appender));
}

void QVALogManager::setUpLogging()
{
    flushedFolder_ = logFolder(AppFolder::logsFlushed);
    retentionDelegate_ = std::make_shared<RetentionDelegate>(settings_.retention, flushedFolder_);

    std::error_code error;
    const auto logs = logFolder(AppFolder::logs);
    if (!(error = makeFolder(logs)) && !(error = makeFolder(flushedFolder_))) {
        const auto bundleIdentifier = platform::AppIdentity::current().bundleIdentifier;
        auto systemLog = std::make_shared<foundation::logging::OSLogAppender>(
            std::make_shared<foundation::logging::BasicEntryFormatter>(systemLogFormat, true),
            bundleIdentifier.empty() ? std::nullopt : std::optional<std::string>(bundleIdentifier), std::nullopt);
        auto console = makeFileAppender(logs, "Console.log", consoleFormat, retentionDelegate_);
        logManager_->updateLogger(LogName::root(),
            foundation::logging::Configuration::make(Level::verbose, {std::move(systemLog), std::move(console)}));

        const auto events = logFolder(AppFolder::logsEvents);
        if (!(error = makeFolder(events))) {
            auto eventsFile = makeFileAppender(events, "Events.log", messageFormat, retentionDelegate_);
            logManager_->registerLogger(
                eventsLogName(), foundation::logging::Configuration::make(Level::info, {std::move(eventsFile)}));
        }
        retentionDelegate_->pruneSoon();
    }
    if (error) {
        const std::string text = "Setup Logging Error: " + errorText(error);
        // The root logger may not be set up, so the line also goes to standard output.
        foundation::logging::SynchronizedTextOutputStream::standardOutput()->write(text + "\n");
        Log::error(text, foundation::logging::CallSite(__FILE__, "setupLogging()", __LINE__));
    }

    if (settings_.installsTamselKitSink) {
        ExtensionLogger::Settings sink;
        sink.logManager = logManager_;
        tamselkit::Tamsel::setLogger(ExtensionLogger::make(std::move(sink)));
    }
    if (settings_.installsViewEngineSink)
        vitrane::ui::Logger::setLoggable(std::make_shared<QVUILogger>(logManager_));
    setUpAnalyticsLogger();
}

void QVALogManager::setUpAnalyticsLogger()
{
    const auto analytics = logFolder(AppFolder::logsAnalytics);
    std::error_code error;
    if ((error = makeFolder(analytics)) || (error = makeFolder(flushedFolder_))) {
        Log::error("Setup Analytics Logging Error: " + errorText(error));
        return;
    }
    analyticsFileAppender_ = makeFileAppender(analytics, "Analytics.log", messageFormat, weak_from_this());
    logManager_->registerLogger(
        analyticsLogName(), foundation::logging::Configuration::make(Level::info, {analyticsFileAppender_}));
}

double QVALogManager::configuredInterval(std::string_view key, double defaultValue) const
{
    std::shared_ptr<const ConfigurationGetValueProtocol> configuration;
    {
        const std::lock_guard lock(configurationMutex_);
        configuration = configuration_;
    }
    const double value = configuration ? configuration->real(key, defaultValue) : defaultValue;
    return value > 0 ? value : defaultValue;
}

bool QVALogManager::configuredFlag(std::string_view key, bool defaultValue) const
{
    std::shared_ptr<const ConfigurationGetValueProtocol> configuration;
    {
        const std::lock_guard lock(configurationMutex_);
        configuration = configuration_;
    }
    return configuration ? configuration->boolean(key, defaultValue) : defaultValue;
}

void QVALogManager::startAnalyticsUploadTimer()
{
    if (platform::runOnMainLater(
            platform::weakTask(weak_from_this(), [](QVALogManager& self) { self.startAnalyticsUploadTimer(); })))
        return;
    const double interval = configuredInterval(
        Configuration::Keys::userTrackingUploadDuration, Configuration::Keys::defaultUserTrackingUploadDuration);
    analyticsUploadTimer_.start(interval, settings_.random(),
        platform::weakTask(weak_from_this(), [](QVALogManager& self) { self.uploadLogs(); }));
}

void QVALogManager::startHealthCheckTimer()
{
    if (platform::runOnMainLater(
            platform::weakTask(weak_from_this(), [](QVALogManager& self) { self.startHealthCheckTimer(); })))
        return;
    healthStatusCheckTimer_.cancel();
    if (!configuredFlag(Configuration::Keys::shouldTrackHealth, Configuration::Keys::defaultShouldTrackHealth))
        return;
    const double interval = configuredInterval(
        Configuration::Keys::periodicHealthReportFrequency, Configuration::Keys::defaultPeriodicHealthReportFrequency);
    // The health ping waits one whole interval before its first report.
    healthStatusCheckTimer_.start(
        interval, 1, platform::weakTask(weak_from_this(), [](QVALogManager& self) { self.sendHealthEventPing(); }));
}

void QVALogManager::appConfigChanged()
{
    startAnalyticsUploadTimer();
    startHealthCheckTimer();
}

void QVALogManager::uploadLogs()
{
    flushAnalyticsLogs([] {});
}

void QVALogManager::flushAnalyticsLogs(std::function<void()> completion)
{
    if (analyticsFileAppender_)
        analyticsFileAppender_->flushFiles(flushedFolder_);
    platform::DispatchQueue::main().asyncAfter(flushCompletionDelay, [completion = std::move(completion)] {
        if (completion)
            completion();
    });
}

void QVALogManager::sendHealthEventPing()
{
    if (userDefaults_->stringForKey("deviceIDKey"))
        return;
    sendSystemEvent(vitrane::ui::SystemEventType::error, "Failed to send Health event (Ping): DeviceId not found");
}

void QVALogManager::logAnalytics(std::string_view message)
{
    shared()->writeAnalytics(message);
}

void QVALogManager::writeAnalytics(std::string_view message)
{
    if (const auto logger = logManager_->logger(analyticsLogName()))
        logger->log(Level::info, true, std::string(message));
}

void QVALogManager::logDebug(
    std::string_view file, std::string_view function, std::int64_t line, std::string_view message)
{
    const std::string fileText(file);
    const std::string functionText(function);
    Log::debug(std::string(message), foundation::logging::CallSite(fileText, functionText, line));
}

void QVALogManager::logError(
    std::string_view file, std::string_view function, std::int64_t line, std::string_view message)
{
    const std::string fileText(file);
    const std::string functionText(function);
    Log::error(std::string(message), foundation::logging::CallSite(fileText, functionText, line));
}

void QVALogManager::logSystemInfo(std::string_view message)
{
    sendSystemEvent(vitrane::ui::SystemEventType::info, std::string(message));
}

void QVALogManager::logSystemError(std::string_view message)
{
    sendSystemEvent(vitrane::ui::SystemEventType::error, std::string(message));
}

void QVALogManager::didFlush(foundation::logging::FileFlusher&, const std::vector<fs::path>& files,
    const fs::path& destination, Completion completion)
{
    archiveFlushedFilesInBackground(files, destination, "log", LogUploadType::analytics, completion);
}

void QVALogManager::didFailToFlushFiles(foundation::logging::FileFlusher&, const std::optional<fs::path>&)
{
    sendSystemEvent(vitrane::ui::SystemEventType::error, "Failed to flush log files.");
}

} // namespace vitrane::app
