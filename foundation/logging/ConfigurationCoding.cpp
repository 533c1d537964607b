#include "foundation/logging/ConfigurationCoding.h"

#include "foundation/coding/Coding.h"
#include "foundation/logging/BasicEntryFormatter.h"
#include "foundation/logging/ConsoleAppender.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/FileAdditions.h"
#include "foundation/logging/FileAppender.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/OSLogAppender.h"
#include "foundation/logging/SplunkAppender.h"

namespace foundation::logging {

using AppenderType = AppenderDescription::AppenderType;
using FormatterType = EntryFormatterDescription::FormatterType;

namespace {

// Where a coder reports its failures, and with which messages.
struct Reporter {
    std::string_view file;
    std::string_view decodingMessage;
    std::string_view encodingMessage;

    void decodingFailed(const CodingError& error) const { report(error, decodingMessage, "init(from:)"); }
    void encodingFailed(const CodingError& error) const { report(error, encodingMessage, "encode(to:)"); }

private:
    void report(const CodingError& error, std::string_view message, std::string_view function) const
    {
        Log::reportError(*Log::logManager(), AnyError(error), std::string(message), CallSite(file, function, 0));
    }
};

constexpr Reporter configurationReporter{
    "TolvarLogger/Configuration", "Failed to decode AppenderDescription.", "Failed to encode AppenderDescription."};
constexpr Reporter appenderDescriptionReporter{"TolvarLogger/Appenders/AppenderDescription",
    "Failed to decode AppenderDescription.", "Failed to encode AppenderDescription"};
constexpr Reporter formatterDescriptionReporter{"TolvarLogger/Formatting/EntryFormatterDescription",
    "Failed to decode EntryFormatterDescription", "Failed to encode EntryFormatterDescription"};
constexpr Reporter basicFormatterReporter{"TolvarLogger/Formatting/BasicEntryFormatter",
    "Failed to decode EntryFormatterDescription.", "Failed to encode EntryFormatterDescription."};

Reporter appenderReporter(AppenderType type)
{
    switch (type) {
    case AppenderType::console:
        return {"TolvarLogger/Appenders/ConsoleAppender", "Failed to decode ConsoleAppender.",
            "Failed to encode TolvarLogger.ConsoleAppender."};
    case AppenderType::file:
        return {"TolvarLogger/Appenders/FileAppender", "Failed to decode FileAppender.",
            "Failed to encode TolvarLogger.FileAppender."};
    case AppenderType::entryList:
        return {"TolvarLogger/Appenders/EntryListAppender", "Failed to decode EntryListAppender.",
            "Failed to encode TolvarLogger.EntryListAppender."};
    case AppenderType::osLog:
        return {"TolvarLogger/Appenders/OSLogAppender", "Failed to decode OSLogAppender.",
            "Failed to encode TolvarLogger.OSLogAppender."};
    case AppenderType::splunk:
        break;
    }
    return {"TolvarLogger/Appenders/SplunkAppender", "Failed to decode SplunkAppender.",
        "Failed to encode TolvarLogger.SplunkAppender."};
}

// An error of a nested value, seen from the object holding it under key.
CodingError under(std::string_view key, CodingError error)
{
    if (error.codingPath.empty()) {
        error.codingPath = std::string(key);
    } else {
        error.codingPath = std::string(key) + (error.codingPath.front() == '[' ? "" : ".") + error.codingPath;
    }
    return error;
}

// Hands a failure made with a decoder of its own on to the enclosing one.
bool forward(coding::Decoder& decoder, const CodingError& error)
{
    decoder.fail(error.kind, error.debugDescription);
    if (!error.codingPath.empty()) {
        decoder.failedAt(error.codingPath);
    }
    return false;
}

bool forward(coding::Encoder& encoder, const CodingError& error)
{
    encoder.invalidValue(error.debugDescription);
    if (!error.codingPath.empty()) {
        encoder.failedAt(error.codingPath);
    }
    return false;
}

template <typename T> using Coded = Result<T, CodingError>;

template <typename T> Coded<T> failure(CodingError error)
{
    return Coded<T>::failure(std::move(error));
}

template <typename R> Coded<R> decodeReported(const boost::json::value& json, const Reporter* reporter)
{
    auto record = coding::decodeValue<R>(json);
    if (record.isFailure() && reporter) {
        reporter->decodingFailed(record.error());
    }
    return record;
}

template <typename R> Coded<boost::json::value> encodeReported(const R& record, const Reporter* reporter)
{
    auto json = coding::encodeValue(record);
    if (json.isFailure() && reporter) {
        reporter->encodingFailed(json.error());
    }
    return json;
}

// ---- a folder written as its file URL text

struct FolderURL {
    std::filesystem::path path;
};

std::string toCodingString(const FolderURL& folder)
{
    return fileURLText(folder.path, true);
}

bool fromCodingString(std::string_view text, FolderURL& folder)
{
    auto path = pathFromFileURLText(text);
    if (!path) {
        return false;
    }
    auto native = path->native();
    while (native.size() > 1 && native.back() == '/') {
        native.pop_back();
    }
    folder.path = native;
    return true;
}

// A log file's base name: a name inside the folder, never a path that leads
// out of it.
struct FileName {
    std::string name;
};

std::string toCodingString(const FileName& fileName)
{
    return fileName.name;
}

bool fromCodingString(std::string_view text, FileName& fileName)
{
    if (text.empty() || text == "." || text == ".." || text.find('/') != std::string_view::npos
        || text.find('\0') != std::string_view::npos) {
        return false;
    }
    fileName.name = std::string(text);
    return true;
}

std::optional<FolderURL> folderURL(const std::optional<std::filesystem::path>& path)
{
    return path ? std::optional<FolderURL>(FolderURL{*path}) : std::nullopt;
}

// ---- formatter objects

struct BasicFormatterRecord {
    std::string formatString;
    bool cachingEnabled = false;
    static const coding::RecordCoding<BasicFormatterRecord>& coding();
};

const coding::RecordCoding<BasicFormatterRecord>& BasicFormatterRecord::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<BasicFormatterRecord> table(required("formatString", &BasicFormatterRecord::formatString),
        required("cachingEnabled", &BasicFormatterRecord::cachingEnabled));
    return table;
}

struct SplunkFormatterRecord {
    static const coding::RecordCoding<SplunkFormatterRecord>& coding();
};

const coding::RecordCoding<SplunkFormatterRecord>& SplunkFormatterRecord::coding()
{
    static const coding::RecordCoding<SplunkFormatterRecord> table;
    return table;
}

struct FormatterDescriptionRecord {
    FormatterType formatterType = FormatterType::basic;
    std::optional<boost::json::value> formatter;
    static const coding::RecordCoding<FormatterDescriptionRecord>& coding();
};

const coding::RecordCoding<FormatterDescriptionRecord>& FormatterDescriptionRecord::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<FormatterDescriptionRecord> table(
        required("formatterType", &FormatterDescriptionRecord::formatterType),
        optional("formatter", &FormatterDescriptionRecord::formatter));
    return table;
}

CodingError missingKey(std::string_view key)
{
    return CodingError{
        CodingError::Kind::keyNotFound, std::string(key), "No value associated with key \"" + std::string(key) + "\"."};
}

Coded<EntryFormatterPtr> readFormatter(FormatterType type, const boost::json::value& json)
{
    if (type == FormatterType::splunk) {
        auto record = decodeReported<SplunkFormatterRecord>(json, nullptr);
        if (record.isFailure()) {
            return failure<EntryFormatterPtr>(record.error());
        }
        return Coded<EntryFormatterPtr>::success(std::make_shared<SplunkEntryFormatter>());
    }
    auto record = decodeReported<BasicFormatterRecord>(json, &basicFormatterReporter);
    if (record.isFailure()) {
        return failure<EntryFormatterPtr>(record.error());
    }
    return Coded<EntryFormatterPtr>::success(
        std::make_shared<BasicEntryFormatter>(record.value().formatString, record.value().cachingEnabled));
}

Coded<EntryFormatterDescription> readFormatterDescription(const boost::json::value& json)
{
    auto record = decodeReported<FormatterDescriptionRecord>(json, nullptr);
    auto formatter = record.isFailure() ? failure<EntryFormatterPtr>(record.error())
        : !record.value().formatter     ? failure<EntryFormatterPtr>(missingKey("formatter"))
                                        : Coded<EntryFormatterPtr>::success(nullptr);
    if (formatter.isSuccess()) {
        formatter = readFormatter(record.value().formatterType, *record.value().formatter);
        if (formatter.isFailure()) {
            formatter = failure<EntryFormatterPtr>(under("formatter", formatter.error()));
        }
    }
    if (formatter.isFailure()) {
        formatterDescriptionReporter.decodingFailed(formatter.error());
        return failure<EntryFormatterDescription>(formatter.error());
    }
    return Coded<EntryFormatterDescription>::success({formatter.value(), record.value().formatterType});
}

Coded<boost::json::value> writeFormatterDescription(const EntryFormatterDescription& description)
{
    FormatterDescriptionRecord record{description.formatterType, std::nullopt};
    if (description.formatterType == FormatterType::basic) {
        if (auto* basic = dynamic_cast<BasicEntryFormatter*>(description.formatter.get())) {
            auto json = encodeReported(
                BasicFormatterRecord{basic->formatString(), basic->cachesResults()}, &basicFormatterReporter);
            if (json.isFailure()) {
                formatterDescriptionReporter.encodingFailed(json.error());
                return failure<boost::json::value>(under("formatter", json.error()));
            }
            record.formatter = std::move(json.value());
        }
    } else if (dynamic_cast<SplunkEntryFormatter*>(description.formatter.get())) {
        record.formatter = boost::json::object();
    }
    return encodeReported(record, &formatterDescriptionReporter);
}

// The description of a formatter that can be written, else nothing (it is
// left out without error).
std::optional<EntryFormatterDescription> codableDescription(const EntryFormatterPtr& formatter)
{
    if (auto* codable = dynamic_cast<CodableEntryFormatter*>(formatter.get())) {
        return codable->formatterDescription();
    }
    return std::nullopt;
}

EntryFormatterPtr formatterOf(const std::optional<EntryFormatterDescription>& description)
{
    return description ? description->formatter : nullptr;
}

// The coder of a value that read and write code with coders of their own
// (so each level reports): their failures are handed on to the enclosing one.
template <typename T, Coded<T> (*read)(const boost::json::value&), Coded<boost::json::value> (*write)(const T&)>
struct ForwardingCoder {
    static bool decode(const boost::json::value& json, T& out, coding::Decoder& decoder)
    {
        auto value = read(json);
        if (value.isFailure()) {
            return forward(decoder, value.error());
        }
        out = std::move(value.value());
        return true;
    }
    static bool encode(const T& value, boost::json::value& out, coding::Encoder& encoder)
    {
        auto json = write(value);
        if (json.isFailure()) {
            return forward(encoder, json.error());
        }
        out = std::move(json.value());
        return true;
    }
};

} // namespace
} // namespace foundation::logging

namespace foundation::coding {

template <>
struct Coder<logging::EntryFormatterDescription>
    : logging::ForwardingCoder<logging::EntryFormatterDescription, logging::readFormatterDescription,
          logging::writeFormatterDescription> {
};

} // namespace foundation::coding

namespace foundation::logging {
namespace {

// ---- appender objects

struct ConsoleAppenderRecord {
    std::optional<EntryFormatterDescription> formatter;
    bool shouldAppendNewline = false;
    static const coding::RecordCoding<ConsoleAppenderRecord>& coding();
};

const coding::RecordCoding<ConsoleAppenderRecord>& ConsoleAppenderRecord::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ConsoleAppenderRecord> table(optional("formatter", &ConsoleAppenderRecord::formatter),
        required("shouldAppendNewline", &ConsoleAppenderRecord::shouldAppendNewline));
    return table;
}

struct FileAppenderRecord {
    std::optional<EntryFormatterDescription> formatter;
    FolderURL directory;
    FileName fileName;
    std::string fileProtection;
    std::optional<std::int64_t> maxFileSize;
    std::optional<std::int64_t> maxFileCount;
    std::optional<std::string> entryDelimiter;
    std::optional<std::string> filePrefix;
    std::optional<std::string> fileSuffix;
    std::optional<FolderURL> flushDirectory;
    std::optional<double> flushInterval;
    static const coding::RecordCoding<FileAppenderRecord>& coding();
};

const coding::RecordCoding<FileAppenderRecord>& FileAppenderRecord::coding()
{
    using namespace foundation::coding;
    using R = FileAppenderRecord;
    static const RecordCoding<R> table(optional("formatter", &R::formatter), required("directory", &R::directory),
        required("fileName", &R::fileName), required("fileProtection", &R::fileProtection),
        optional("maxFileSize", &R::maxFileSize), optional("maxFileCount", &R::maxFileCount),
        optional("entryDelimiter", &R::entryDelimiter), optional("filePrefix", &R::filePrefix),
        optional("fileSuffix", &R::fileSuffix), optional("flushDirectory", &R::flushDirectory),
        optional("flushInterval", &R::flushInterval));
    return table;
}

struct EntryListAppenderRecord {
    std::optional<EntryFormatterDescription> formatter;
    std::optional<std::uint64_t> entryLimit;
    static const coding::RecordCoding<EntryListAppenderRecord>& coding();
};

const coding::RecordCoding<EntryListAppenderRecord>& EntryListAppenderRecord::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<EntryListAppenderRecord> table(optional("formatter", &EntryListAppenderRecord::formatter),
        optional("entryLimit", &EntryListAppenderRecord::entryLimit));
    return table;
}

struct OSLogAppenderRecord {
    std::optional<EntryFormatterDescription> formatter;
    std::optional<std::string> subsystem;
    std::optional<std::string> category;
    static const coding::RecordCoding<OSLogAppenderRecord>& coding();
};

const coding::RecordCoding<OSLogAppenderRecord>& OSLogAppenderRecord::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<OSLogAppenderRecord> table(optional("formatter", &OSLogAppenderRecord::formatter),
        optional("subsystem", &OSLogAppenderRecord::subsystem), optional("category", &OSLogAppenderRecord::category));
    return table;
}

struct SplunkAppenderRecord {
    FolderURL directory;
    FileName fileName;
    std::optional<std::int64_t> maxFileSize;
    std::optional<std::int64_t> maxFileCount;
    std::string appName;
    static const coding::RecordCoding<SplunkAppenderRecord>& coding();
};

const coding::RecordCoding<SplunkAppenderRecord>& SplunkAppenderRecord::coding()
{
    using namespace foundation::coding;
    using R = SplunkAppenderRecord;
    static const RecordCoding<R> table(required("directory", &R::directory), required("fileName", &R::fileName),
        optional("maxFileSize", &R::maxFileSize), optional("maxFileCount", &R::maxFileCount),
        required("appName", &R::appName));
    return table;
}

// Reads the record of one appender kind and makes the appender from it.
template <typename R, typename Make>
Coded<AppenderPtr> readAppenderAs(AppenderType type, const boost::json::value& json, Make make)
{
    auto reporter = appenderReporter(type);
    auto record = decodeReported<R>(json, &reporter);
    if (record.isFailure()) {
        return failure<AppenderPtr>(record.error());
    }
    return Coded<AppenderPtr>::success(make(std::move(record.value())));
}

Coded<AppenderPtr> readAppender(AppenderType type, const boost::json::value& json)
{
    switch (type) {
    case AppenderType::console:
        return readAppenderAs<ConsoleAppenderRecord>(type, json, [](ConsoleAppenderRecord record) {
            return std::make_shared<ConsoleAppender>(formatterOf(record.formatter), record.shouldAppendNewline);
        });
    case AppenderType::file:
        return readAppenderAs<FileAppenderRecord>(type, json, [](FileAppenderRecord record) {
            FileAppender::Settings settings;
            settings.formatter = formatterOf(record.formatter);
            settings.directory = std::move(record.directory.path);
            settings.fileName = std::move(record.fileName.name);
            settings.fileProtection = std::move(record.fileProtection);
            settings.maxFileSize = record.maxFileSize;
            settings.maxFileCount = record.maxFileCount;
            settings.entryDelimiter = std::move(record.entryDelimiter);
            settings.filePrefix = std::move(record.filePrefix);
            settings.fileSuffix = std::move(record.fileSuffix);
            if (record.flushDirectory) {
                settings.flushDirectory = std::move(record.flushDirectory->path);
            }
            settings.flushInterval = record.flushInterval;
            return FileAppender::make(std::move(settings));
        });
    case AppenderType::entryList:
        return readAppenderAs<EntryListAppenderRecord>(type, json, [](EntryListAppenderRecord record) {
            return std::make_shared<EntryListAppender>(formatterOf(record.formatter), record.entryLimit);
        });
    case AppenderType::osLog:
        return readAppenderAs<OSLogAppenderRecord>(type, json, [](OSLogAppenderRecord record) {
            return std::make_shared<OSLogAppender>(
                formatterOf(record.formatter), std::move(record.subsystem), std::move(record.category));
        });
    case AppenderType::splunk:
        break;
    }
    return readAppenderAs<SplunkAppenderRecord>(type, json, [](SplunkAppenderRecord record) {
        return std::make_shared<SplunkAppender>(std::move(record.directory.path), std::move(record.fileName.name),
            record.maxFileSize, record.maxFileCount, std::move(record.appName));
    });
}

// The appender's object, or nothing when the appender is not of the class
// its type names (the key is then left out).
Coded<std::optional<boost::json::value>> writeAppender(const AppenderDescription& description)
{
    auto reporter = appenderReporter(description.appenderType);
    auto written = [&](const auto& record) -> Coded<std::optional<boost::json::value>> {
        auto json = encodeReported(record, &reporter);
        if (json.isFailure()) {
            return failure<std::optional<boost::json::value>>(json.error());
        }
        return Coded<std::optional<boost::json::value>>::success(std::move(json.value()));
    };
    auto* appender = description.appender.get();
    switch (description.appenderType) {
    case AppenderType::console:
        if (auto* console = dynamic_cast<ConsoleAppender*>(appender)) {
            return written(
                ConsoleAppenderRecord{codableDescription(console->formatter()), console->shouldAppendNewline()});
        }
        break;
    case AppenderType::file:
        if (auto* file = dynamic_cast<FileAppender*>(appender)) {
            const auto& settings = file->settings();
            return written(FileAppenderRecord{codableDescription(settings.formatter), {settings.directory},
                {settings.fileName}, settings.fileProtection, settings.maxFileSize, settings.maxFileCount,
                settings.entryDelimiter, settings.filePrefix, settings.fileSuffix, folderURL(settings.flushDirectory),
                settings.flushInterval});
        }
        break;
    case AppenderType::entryList:
        if (auto* list = dynamic_cast<EntryListAppender*>(appender)) {
            return written(EntryListAppenderRecord{codableDescription(list->formatter()), list->entryLimit()});
        }
        break;
    case AppenderType::osLog:
        if (auto* log = dynamic_cast<OSLogAppender*>(appender)) {
            return written(
                OSLogAppenderRecord{codableDescription(log->formatter()), log->subsystem(), log->category()});
        }
        break;
    case AppenderType::splunk:
        if (auto* splunk = dynamic_cast<SplunkAppender*>(appender)) {
            return written(SplunkAppenderRecord{{splunk->directory()}, {splunk->fileName()}, splunk->maxFileSize(),
                splunk->maxFileCount(), splunk->appName()});
        }
        break;
    }
    return Coded<std::optional<boost::json::value>>::success(std::nullopt);
}

struct AppenderDescriptionRecord {
    AppenderType appenderType = AppenderType::console;
    std::optional<boost::json::value> appender;
    static const coding::RecordCoding<AppenderDescriptionRecord>& coding();
};

const coding::RecordCoding<AppenderDescriptionRecord>& AppenderDescriptionRecord::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<AppenderDescriptionRecord> table(
        required("appenderType", &AppenderDescriptionRecord::appenderType),
        optional("appender", &AppenderDescriptionRecord::appender));
    return table;
}

Coded<AppenderDescription> readAppenderDescription(const boost::json::value& json)
{
    auto record = decodeReported<AppenderDescriptionRecord>(json, nullptr);
    auto appender = record.isFailure() ? failure<AppenderPtr>(record.error())
        : !record.value().appender     ? failure<AppenderPtr>(missingKey("appender"))
                                       : readAppender(record.value().appenderType, *record.value().appender);
    if (appender.isFailure()) {
        auto error
            = record.isSuccess() && record.value().appender ? under("appender", appender.error()) : appender.error();
        appenderDescriptionReporter.decodingFailed(error);
        return failure<AppenderDescription>(error);
    }
    return Coded<AppenderDescription>::success({appender.value(), record.value().appenderType});
}

Coded<boost::json::value> writeAppenderDescription(const AppenderDescription& description)
{
    auto appender = writeAppender(description);
    if (appender.isFailure()) {
        auto error = under("appender", appender.error());
        appenderDescriptionReporter.encodingFailed(error);
        return failure<boost::json::value>(error);
    }
    return encodeReported(
        AppenderDescriptionRecord{description.appenderType, std::move(appender.value())}, &appenderDescriptionReporter);
}

} // namespace
} // namespace foundation::logging

namespace foundation::coding {

template <>
struct Coder<logging::AppenderDescription> : logging::ForwardingCoder<logging::AppenderDescription,
                                                 logging::readAppenderDescription, logging::writeAppenderDescription> {
};

} // namespace foundation::coding

namespace foundation::logging {
namespace {

struct ConfigurationRecord {
    Level level = Level::trace;
    bool propagateMessages = true;
    std::optional<std::vector<AppenderDescription>> appenders;
    std::optional<EntryFormatterDescription> defaultFormatter;
    static const coding::RecordCoding<ConfigurationRecord>& coding();
};

const coding::RecordCoding<ConfigurationRecord>& ConfigurationRecord::coding()
{
    using namespace foundation::coding;
    using R = ConfigurationRecord;
    static const RecordCoding<R> table(required("level", &R::level),
        required("propagateMessages", &R::propagateMessages),
        optional("appenders", &R::appenders).writtenWhen([](const R& record) {
            return record.appenders && !record.appenders->empty();
        }),
        optional("defaultFormatter", &R::defaultFormatter));
    return table;
}

struct EntryListEntryRecord {
    Context context;
    std::string message;
    std::optional<EntryFormatterDescription> formatter;
    static const coding::RecordCoding<EntryListEntryRecord>& coding();
};

const coding::RecordCoding<EntryListEntryRecord>& EntryListEntryRecord::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<EntryListEntryRecord> table(required("context", &EntryListEntryRecord::context),
        required("message", &EntryListEntryRecord::message), optional("formatter", &EntryListEntryRecord::formatter));
    return table;
}

struct SplunkEntryRecord {
    std::string appName;
    Context context;
    std::string message;
    static const coding::RecordCoding<SplunkEntryRecord>& coding();
};

const coding::RecordCoding<SplunkEntryRecord>& SplunkEntryRecord::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<SplunkEntryRecord> table(required("appName", &SplunkEntryRecord::appName),
        required("context", &SplunkEntryRecord::context), required("message", &SplunkEntryRecord::message));
    return table;
}

// Parses the text, then reads it with read (which reports as it must).
template <typename T, typename Read> Coded<T> fromText(std::string_view text, Read read, const Reporter* reporter)
{
    auto json = coding::decode<boost::json::value>(text);
    if (json.isFailure()) {
        if (reporter) {
            reporter->decodingFailed(json.error());
        }
        return failure<T>(json.error());
    }
    return read(json.value());
}

Coded<std::string> toText(Coded<boost::json::value> json)
{
    if (json.isFailure()) {
        return failure<std::string>(json.error());
    }
    return coding::encode(json.value());
}

} // namespace

Result<ConfigurationPtr, CodingError> decodeConfiguration(std::string_view json)
{
    auto record = coding::decode<ConfigurationRecord>(json);
    if (record.isFailure()) {
        configurationReporter.decodingFailed(record.error());
        return failure<ConfigurationPtr>(record.error());
    }
    auto& value = record.value();
    std::vector<AppenderPtr> appenders;
    for (auto& description : value.appenders.value_or(std::vector<AppenderDescription>{})) {
        appenders.push_back(std::move(description.appender));
    }
    return Coded<ConfigurationPtr>::success(Configuration::make(value.level, std::move(appenders),
        formatterOf(value.defaultFormatter), value.propagateMessages, Debugging::disabled()));
}

Result<std::string, CodingError> encodeConfiguration(const Configuration& configuration)
{
    ConfigurationRecord record{configuration.level(), configuration.propagateMessages(), std::nullopt,
        codableDescription(configuration.defaultFormatter())};
    record.appenders.emplace();
    for (const auto& appender : configuration.appenders()) {
        record.appenders->push_back(appender->appenderDescription());
    }
    auto text = coding::encode(record);
    if (text.isFailure()) {
        configurationReporter.encodingFailed(text.error());
    }
    return text;
}

Result<AppenderDescription, CodingError> decodeAppenderDescription(std::string_view json)
{
    return fromText<AppenderDescription>(json, readAppenderDescription, &appenderDescriptionReporter);
}

Result<std::string, CodingError> encodeAppenderDescription(const AppenderDescription& description)
{
    return toText(writeAppenderDescription(description));
}

Result<AppenderPtr, CodingError> decodeAppender(AppenderDescription::AppenderType type, std::string_view json)
{
    auto reporter = appenderReporter(type);
    return fromText<AppenderPtr>(
        json, [type](const boost::json::value& value) { return readAppender(type, value); }, &reporter);
}

Result<std::string, CodingError> encodeAppender(const AppenderDescription& description)
{
    auto json = writeAppender(description);
    if (json.isFailure()) {
        return failure<std::string>(json.error());
    }
    if (!json.value()) {
        return failure<std::string>(
            CodingError{CodingError::Kind::invalidValue, {}, "The appender is not of the class its type names."});
    }
    return coding::encode(*json.value());
}

Result<EntryFormatterDescription, CodingError> decodeFormatterDescription(std::string_view json)
{
    return fromText<EntryFormatterDescription>(json, readFormatterDescription, &formatterDescriptionReporter);
}

Result<std::string, CodingError> encodeFormatterDescription(const EntryFormatterDescription& description)
{
    return toText(writeFormatterDescription(description));
}

Result<std::shared_ptr<const EntryListEntry>, CodingError> decodeEntryListEntry(std::string_view json)
{
    auto record = coding::decode<EntryListEntryRecord>(json);
    if (record.isFailure()) {
        return failure<std::shared_ptr<const EntryListEntry>>(record.error());
    }
    auto& value = record.value();
    return Coded<std::shared_ptr<const EntryListEntry>>::success(std::make_shared<const EntryListEntry>(
        std::move(value.context), std::move(value.message), formatterOf(value.formatter)));
}

Result<std::string, CodingError> encodeEntryListEntry(const EntryListEntry& entry)
{
    return coding::encode(
        EntryListEntryRecord{entry.context(), entry.message(), codableDescription(entry.formatter())});
}

Result<std::shared_ptr<const SplunkEntry>, CodingError> decodeSplunkEntry(std::string_view json)
{
    auto record = coding::decode<SplunkEntryRecord>(json);
    if (record.isFailure()) {
        return failure<std::shared_ptr<const SplunkEntry>>(record.error());
    }
    auto& value = record.value();
    return Coded<std::shared_ptr<const SplunkEntry>>::success(std::make_shared<const SplunkEntry>(
        std::move(value.appName), std::move(value.context), std::move(value.message)));
}

Result<std::string, CodingError> encodeSplunkEntry(const SplunkEntry& entry)
{
    return coding::encode(SplunkEntryRecord{entry.appName(), entry.context(), entry.message()});
}

} // namespace foundation::logging
