#include "app/logging/SystemEventLogManager.h"

#include <random>
#include <system_error>

#include "app/configuration/BaseConfiguration.h"
#include "app/configuration/Configuration.h"
#include "app/folders/AppFolder.h"
#include "app/logging/AppSystemEvent.h"
#include "app/logging/LogFolders.h"
#include "app/logging/LogUploader.h"
#include "app/logging/RecordFields.h"
#include "app/session/SystemInformation.h"
#include "foundation/logging/BasicEntryFormatter.h"
#include "foundation/logging/Configuration.h"
#include "foundation/logging/FileAppender.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/Logger.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/dispatch/MainQueueTask.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::logging::Level;
using foundation::logging::Log;
using foundation::logging::LogName;

namespace {

const LogName& systemEventLogName()
{
    static const LogName name(".systemevent");
    return name;
}

double systemEventRandom()
{
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    const std::lock_guard lock(mutex);
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

std::error_code makeLogFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error && !fs::is_directory(folder, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    return error;
}

} // namespace

const std::shared_ptr<SystemEventLogManager>& SystemEventLogManager::shared()
{
    static const auto instance = make({});
    return instance;
}

std::shared_ptr<SystemEventLogManager> SystemEventLogManager::make(Settings settings)
{
    auto manager = std::make_shared<SystemEventLogManager>(Private{}, std::move(settings));
    manager->setUpLogging();
    return manager;
}

SystemEventLogManager::SystemEventLogManager(Private, Settings settings)
    : settings_(std::move(settings))
    , logManager_(settings_.logManager ? settings_.logManager : foundation::logging::LogManager::shared())
    , configuration_(settings_.configuration)
{
    if (!settings_.random)
        settings_.random = systemEventRandom;
    if (!settings_.systemInformation)
        settings_.systemInformation = SystemInformation::shared();
}

SystemEventLogManager::~SystemEventLogManager()
{
    systemEventUploadTimer_.cancel();
}

void SystemEventLogManager::setConfiguration(std::shared_ptr<const ConfigurationGetValueProtocol> configuration)
{
    const std::lock_guard lock(mutex_);
    configuration_ = std::move(configuration);
}

std::shared_ptr<vitrane::core::Package> SystemEventLogManager::package() const
{
    const std::lock_guard lock(mutex_);
    return package_.lock();
}

void SystemEventLogManager::setPackage(const std::shared_ptr<vitrane::core::Package>& package)
{
    const std::lock_guard lock(mutex_);
    package_ = package;
}

void SystemEventLogManager::setUpLogging()
{
    const auto folder = logFolder(AppFolder::logsSystemError);
    flushedFolder_ = logFolder(AppFolder::logsFlushed);
    std::error_code error;
    if ((error = makeLogFolder(folder)) || (error = makeLogFolder(flushedFolder_))) {
        Log::error("Setup system event Logging Error: " + error.message(),
            foundation::logging::CallSite(__FILE__, "setUpLogging()", __LINE__));
        return;
    }
    foundation::logging::FileAppender::Settings appender;
    appender.formatter = std::make_shared<foundation::logging::BasicEntryFormatter>("${message}", true);
    appender.directory = folder;
    appender.fileName = "SystemError.log";
    appender.maxFileSize = 1024 * 1024;
    appender.maxFileCount = 7;
    appender.entryDelimiter = "\n";
    appender.flushDirectory = flushedFolder_;
    appender.flushInterval = 21600;
    appender.flushingDelegate = weak_from_this();
    errorFileAppender_ = foundation::logging::FileAppender::make(std::move(appender));
    logManager_->registerLogger(
        systemEventLogName(), foundation::logging::Configuration::make(Level::error, {errorFileAppender_}));
}

double SystemEventLogManager::uploadInterval() const
{
    std::shared_ptr<const ConfigurationGetValueProtocol> configuration;
    {
        const std::lock_guard lock(mutex_);
        configuration = configuration_;
    }
    constexpr double fallback = Configuration::Keys::defaultSystemEventUploadTimerInterval;
    const double value
        = configuration ? configuration->real(Configuration::Keys::systemEventUploadTimerInterval, fallback) : fallback;
    return value > 0 ? value : fallback;
}

void SystemEventLogManager::startSystemEventUploadTimer()
{
    if (platform::runOnMainLater(platform::weakTask(
            weak_from_this(), [](SystemEventLogManager& self) { self.startSystemEventUploadTimer(); })))
        return;
    systemEventUploadTimer_.start(uploadInterval(), settings_.random(),
        platform::weakTask(weak_from_this(), [](SystemEventLogManager& self) { self.uploadLogs(); }));
}

void SystemEventLogManager::uploadLogs()
{
    if (errorFileAppender_)
        errorFileAppender_->flushFiles(flushedFolder_);
}

void SystemEventLogManager::log(const vitrane::ui::SystemEvent& event)
{
    const bool info = event.eventType == vitrane::ui::SystemEventType::info;
    log(event.eventName, std::string(vitrane::ui::typeName(event.eventType)), event.logDictionary(),
        info ? Level::info : Level::error);
}

void SystemEventLogManager::log(const std::string& eventName, const std::string& eventType,
    std::map<std::string, std::string> attributes, Level level)
{
    // Held strongly: an event is written even when it was sent while the manager goes.
    if (platform::runOnMainLater([self = shared_from_this(), eventName, eventType, attributes, level]() mutable {
            self->log(eventName, eventType, std::move(attributes), level);
        }))
        return;
    AppSystemEvent record;
    record.eventType = eventType;
    record.eventName = eventName;
    record.eventAttributes = std::move(attributes);
    record.storeNumber = recordStoreNumber(package(), *settings_.systemInformation);
    fillSessionAndDeviceFields(record, settings_.systemInformation->lifecycle());
    const auto line = analyticsRecordLine(record);
    if (!line)
        return;
    if (const auto logger = logManager_->logger(systemEventLogName()))
        logger->log(level, true, *line);
}

void SystemEventLogManager::didFlush(foundation::logging::FileFlusher&, const std::vector<fs::path>& files,
    const fs::path& destination, Completion completion)
{
    archiveFlushedFilesInBackground(files, destination, "erro log", LogUploadType::error, completion);
}

void SystemEventLogManager::didFailToFlushFiles(foundation::logging::FileFlusher&, const std::optional<fs::path>&)
{
    Log::debug("Failed to flush log files.");
}

} // namespace vitrane::app
