#include "foundation/logging/SplunkAppender.h"

#include <boost/json/object.hpp>

#include "foundation/logging/DatePatternFormatter.h"
#include "foundation/logging/FileAppender.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/Logger.h"
#include "foundation/logging/StringAdditions.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/NoDestructor.h"

namespace foundation::logging {

namespace {

const std::shared_ptr<SplunkEntryFormatter>& sharedFormatter()
{
    static platform::NoDestructor<std::shared_ptr<SplunkEntryFormatter>> formatter(
        std::make_shared<SplunkEntryFormatter>());
    return *formatter;
}

void warnAboutInvalidEntry()
{
    auto warn = [] {
        Log::warning(*Log::logManager(), Log::name(), false, SplunkEntryFormatter::invalidEntryWarning,
            CallSite("SplunkEntryFormatter", "stringForEntry(_:)", 47));
    };
    // Inside a logger's write the warning could wait for that very write (a
    // synchronous policy) or come back to this formatter; from another
    // thread it is simply logged.
    if (Logger::isWritingOnThisThread()) {
        platform::DispatchQueue::global(platform::QoS::utility).async(warn);
    } else {
        warn();
    }
}

} // namespace

std::string SplunkEntryFormatter::internetDateString(std::chrono::system_clock::time_point date)
{
    static platform::NoDestructor<std::shared_ptr<const DatePatternFormatter>> formatter(
        DatePatternFormatter::make("yyyy-MM-dd'T'HH:mm:ss'Z'", "GMT"));
    std::string text;
    (*formatter)->append(text, date);
    return text;
}

std::string SplunkEntryFormatter::stringForEntry(const EntryPtr& entry)
{
    const auto* splunkEntry = dynamic_cast<const SplunkEntry*>(entry.get());
    if (!splunkEntry) {
        // The warning is itself a plain entry: formatting it again must not
        // warn again, or a logger writing here would feed itself forever.
        bool isOwnWarning = entry->context().file == "SplunkEntryFormatter" && entry->message() == invalidEntryWarning;
        if (!isOwnWarning) {
            warnAboutInvalidEntry();
        }
        return std::string(invalidEntryLine);
    }
    boost::json::object time;
    time["time"] = internetDateString(entry->context().date);
    boost::json::object rest;
    rest["msg"] = entry->message();
    rest["app"] = splunkEntry->appName();
    rest["level"] = rawValue(entry->context().level);
    auto text = jsonString(time, rest);
    return text ? std::move(*text) : std::string(serializationFailureLine);
}

EntryFormatterDescription SplunkEntryFormatter::formatterDescription()
{
    return EntryFormatterDescription{
        std::make_shared<SplunkEntryFormatter>(), EntryFormatterDescription::FormatterType::splunk};
}

SplunkAppender::SplunkAppender(std::filesystem::path directory, std::string fileName,
    std::optional<std::int64_t> maxFileSize, std::optional<std::int64_t> maxFileCount, std::string appName)
    : directory_(std::move(directory))
    , fileName_(std::move(fileName))
    , maxFileSize_(maxFileSize)
    , maxFileCount_(maxFileCount)
    , appName_(std::move(appName))
{
}

AppenderDescription SplunkAppender::appenderDescription()
{
    return AppenderDescription{shared_from_this(), AppenderDescription::AppenderType::splunk};
}

EntryFormatterPtr SplunkAppender::formatter() const
{
    return std::make_shared<SplunkEntryFormatter>();
}

const std::shared_ptr<FileAppender>& SplunkAppender::fileAppender()
{
    std::call_once(once_, [this] {
        FileAppender::Settings settings;
        settings.directory = directory_;
        settings.fileName = fileName_;
        settings.maxFileSize = maxFileSize_;
        settings.maxFileCount = maxFileCount_;
        settings.entryDelimiter = ",";
        settings.filePrefix = "[";
        settings.fileSuffix = "]";
        fileAppender_ = FileAppender::make(std::move(settings));
    });
    return fileAppender_;
}

void SplunkAppender::append(const EntryPtr& entry, const EntryFormatterPtr&)
{
    auto tagged = std::make_shared<const SplunkEntry>(appName_, entry->context(), entry->message());
    fileAppender()->append(tagged, sharedFormatter());
}

} // namespace foundation::logging
