#include "content/backend/DefaultLogging.h"

#include <cstdlib>
#include <system_error>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "foundation/logging/BasicEntryFormatter.h"
#include "foundation/logging/Configuration.h"
#include "foundation/logging/FileAppender.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/OSLogAppender.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/identity/AppIdentity.h"

namespace vitrane::core {

using foundation::logging::CallSite;
using foundation::logging::Level;
using foundation::logging::Log;

namespace {

constexpr std::string_view entryFormat = "${level(emoji)} [${file}.${function}] (Line ${line}) ${message}";

std::string currentTimeZoneIdentifier()
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    std::string text;
    id.toUTF8String(text);
    return text.empty() ? "GMT" : text;
}

void logThrough(Level level, std::string_view message, const CallSite& where)
{
    const auto manager = Log::logManager();
    Log::log(level, *manager, Log::name(), false, message, where);
}

class LogManagerSink final : public vitrane::ui::Loggable {
public:
    void log(vitrane::ui::LogType type, std::string_view message, std::string_view function, std::int64_t line,
        std::string_view file) override
    {
        using vitrane::ui::LogType;
        const CallSite where(file, function, line);
        switch (type) {
        case LogType::debug:
            return logThrough(Level::debug, message, where);
        case LogType::verbose:
            return logThrough(Level::verbose, message, where);
        case LogType::event:
        case LogType::track:
            return logThrough(Level::trace, message, where);
        case LogType::info:
            return logThrough(Level::info, message, where);
        case LogType::warning:
            return logThrough(Level::warning, message, where);
        case LogType::error:
            return logThrough(Level::error, message, where);
        case LogType::systemEvent:
            return sendSystemEvent(vitrane::ui::SystemEventType::error, message);
        }
    }

private:
    // The sink keeps the shared manager alive, as the view engine's reference to it would.
    std::shared_ptr<foundation::logging::LogManager> manager_ = foundation::logging::LogManager::shared();
};

} // namespace

std::optional<std::filesystem::path> defaultLogFolder()
{
    std::filesystem::path state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        state = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        state = std::filesystem::path(home) / ".local" / "state";
    else
        return std::nullopt;
    return state / "Logs" / "Vitrane Builder";
}

void configureDefaultLogging()
{
    std::string fileFormat;
    fileFormat.reserve(128);
    fileFormat += "${date(yyyy-MM-dd HH:mm:ss.SSS, ";
    fileFormat += currentTimeZoneIdentifier();
    fileFormat += ")} ";
    fileFormat += entryFormat;
    const auto fileFormatter = std::make_shared<foundation::logging::BasicEntryFormatter>(fileFormat, true);

    const auto systemLogFormatter = std::make_shared<foundation::logging::BasicEntryFormatter>(entryFormat, true);
    const auto bundleIdentifier = platform::AppIdentity::current().bundleIdentifier;
    std::vector<foundation::logging::AppenderPtr> appenders{
        std::make_shared<foundation::logging::OSLogAppender>(systemLogFormatter,
            bundleIdentifier.empty() ? std::nullopt : std::optional<std::string>(bundleIdentifier), std::nullopt)};

    // Without a home the program goes on with the system log alone.
    if (const auto folder = defaultLogFolder()) {
        std::error_code error;
        if (!std::filesystem::exists(*folder, error))
            std::filesystem::create_directories(*folder, error);
        else if (!std::filesystem::is_directory(*folder, error) && !error)
            error = std::make_error_code(std::errc::not_a_directory);
        if (error) {
            const auto manager = Log::logManager();
            Log::error(
                *manager, Log::name(), true, [&] { return "Error setting up FileAppender: " + error.message(); });
        } else {
            foundation::logging::FileAppender::Settings settings;
            settings.formatter = fileFormatter;
            settings.directory = *folder;
            settings.fileName = "Console.log";
            settings.fileProtection = std::string(foundation::logging::FileAppender::defaultFileProtection);
            settings.maxFileAge = 2592000;
            settings.maxFileSize = 10485760;
            settings.maxFileCount = 5;
            settings.entryDelimiter = "\n";
            appenders.push_back(foundation::logging::FileAppender::make(std::move(settings)));
        }
    }

    auto configuration = foundation::logging::Configuration::make(
        Level::info, std::move(appenders), fileFormatter, true, foundation::logging::Debugging::enabled(1024));
    const auto queue = platform::DispatchQueue::make(platform::DispatchQueue::Kind::serial, platform::QoS::background,
        "com.vastel.ozt.VitraneBuilder.logging", false);
    foundation::logging::LogManager::shared()->updateLogger(foundation::logging::LogName::root(),
        std::move(configuration),
        foundation::logging::MutexPolicy::dispatchQueue(queue, foundation::logging::MutexPolicy::ExecutionMode::async));
    vitrane::ui::Logger::setLoggable(logManagerLoggable());
}

std::shared_ptr<vitrane::ui::Loggable> logManagerLoggable()
{
    static const auto sink = std::make_shared<LogManagerSink>();
    return sink;
}

void sendSystemEvent(vitrane::ui::SystemEventType type, std::string_view message)
{
    vitrane::ui::SystemEventManager::shared()->send(type, std::string(message));
}

void logAtLevel(Level level, std::string_view message, const CallSite& where)
{
    if (level == Level::error)
        return sendSystemEvent(vitrane::ui::SystemEventType::error, message);
    logThrough(level, message, where);
}

} // namespace vitrane::core
