#include "content/support/ApplicationLog.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/coding/Coding.h"
#include "foundation/logging/FileAdditions.h"
#include "foundation/logging/FileAppender.h"
#include "platform/identity/AppIdentity.h"
#include "platform/time/Clock.h"

namespace vitrane::core {

namespace fs = std::filesystem;
using foundation::logging::SystemLog;

namespace {

std::string_view typeText(SystemLog::Type type)
{
    switch (type) {
    case SystemLog::Type::defaultType:
        return "default";
    case SystemLog::Type::info:
        return "info";
    case SystemLog::Type::debug:
        return "debug";
    case SystemLog::Type::error:
        return "error";
    case SystemLog::Type::fault:
        return "fault";
    }
    return "default";
}

foundation::logging::Context contextOf(const ApplicationLog::Record& record)
{
    foundation::logging::Context context;
    context.date = record.date;
    context.level = foundation::logging::Level::info;
    return context;
}

// An entry of the appender that carries the whole record.
class RecordEntry final : public foundation::logging::Entry {
public:
    explicit RecordEntry(ApplicationLog::Record record)
        : Entry(contextOf(record), record.message)
        , record_(std::move(record))
    {
    }
    const ApplicationLog::Record& record() const { return record_; }

private:
    ApplicationLog::Record record_;
};

// One record as one compact JSON object, dates to the millisecond.
class RecordFormatter final : public foundation::logging::EntryFormatter {
public:
    std::string stringForEntry(const foundation::logging::EntryPtr& entry) override
    {
        const auto* recordEntry = dynamic_cast<const RecordEntry*>(entry.get());
        if (!recordEntry)
            return "{}";
        auto text = ApplicationLog::encodeRecord(recordEntry->record());
        return text.isSuccess() ? std::move(text.value()) : std::string("{}");
    }
};

std::optional<fs::path> stateFolder()
{
    for (const auto* name : {"XDG_STATE_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        if (value && value[0] == '/')
            return std::string_view(name) == "HOME" ? fs::path(value) / ".local" / "state" : fs::path(value);
    }
    return std::nullopt;
}

} // namespace

const foundation::coding::RecordCoding<ApplicationLog::Record>& ApplicationLog::Record::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<Record> table(required("date", &Record::date), required("subsystem", &Record::subsystem),
        required("category", &Record::category), required("type", &Record::type),
        required("message", &Record::message));
    return table;
}

fs::path ApplicationLog::defaultFolder()
{
    const auto base = stateFolder().value_or(fs::temp_directory_path());
    return base / platform::AppIdentity::current().bundleIdentifier / "Logs";
}

ApplicationLog::ApplicationLog(fs::path folder, std::shared_ptr<SystemLog> next)
    : folder_(std::move(folder))
    , next_(std::move(next))
{
    std::error_code error;
    fs::create_directories(folder_, error);
    foundation::logging::FileAppender::Settings settings;
    settings.formatter = std::make_shared<RecordFormatter>();
    settings.directory = folder_;
    settings.fileName = std::string(fileName);
    settings.maxFileSize = maxFileSize;
    settings.maxFileCount = maxFileCount;
    settings.filePrefix = "[";
    settings.entryDelimiter = ",";
    settings.fileSuffix = "]";
    appender_ = foundation::logging::FileAppender::make(std::move(settings));
}

ApplicationLog::~ApplicationLog() = default;

bool ApplicationLog::isEnabled(const Handle&, Type)
{
    return true;
}

void ApplicationLog::write(const Handle& handle, Type type, std::string_view text)
{
    // The appender's own reports may come back here from its file queue, which must not wait for
    // itself: those go to the next log only.
    if (!appender_->fileQueue().isCurrent()) {
        // Dates are kept to the millisecond, as they are written.
        const auto date = std::chrono::floor<std::chrono::milliseconds>(platform::Clock::current().now());
        appender_->append(std::make_shared<RecordEntry>(Record{
                              date, handle.subsystem, handle.category, std::string(typeText(type)), std::string(text)}),
            nullptr);
    }
    if (next_) {
        const auto nextHandle = next_->handle(handle.subsystem, handle.category);
        if (nextHandle && next_->isEnabled(*nextHandle, type))
            next_->write(*nextHandle, type, text);
    }
}

foundation::Result<std::vector<ApplicationLog::Record>, std::error_code> ApplicationLog::readRecords(
    const fs::path& folder)
{
    using Outcome = foundation::Result<std::vector<Record>, std::error_code>;
    const auto stem = fs::path(fileName).stem().string();
    const foundation::logging::FileNamePattern pattern(stem + "~", fs::path(fileName).extension().string());
    std::error_code error;
    if (!fs::exists(folder, error))
        return error ? Outcome::failure(error) : Outcome::success({});
    std::vector<fs::path> files;
    fs::directory_iterator listing(folder, error);
    for (const fs::directory_iterator end; !error && listing != end; listing.increment(error)) {
        if (pattern.matches(listing->path().filename().string()))
            files.push_back(listing->path());
    }
    if (error)
        return Outcome::failure(error);
    // The names carry the time each file was begun, in an order that sorts as text.
    std::sort(files.begin(), files.end());
    std::vector<Record> records;
    for (const auto& file : files) {
        std::ifstream stream(file, std::ios::binary);
        std::stringstream text;
        text << stream.rdbuf();
        auto read = decodeRecords(text.str());
        if (read.isSuccess())
            records.insert(records.end(), std::make_move_iterator(read.value().begin()),
                std::make_move_iterator(read.value().end()));
    }
    return Outcome::success(std::move(records));
}

foundation::Result<std::vector<ApplicationLog::Record>, foundation::coding::CodingError> ApplicationLog::decodeRecords(
    std::string_view text)
{
    return foundation::coding::decode<std::vector<Record>>(
        text, {.dates = foundation::coding::DateStrategy::iso8601WithFractionalSeconds});
}

foundation::Result<std::string, foundation::coding::CodingError> ApplicationLog::encodeRecord(const Record& record)
{
    return foundation::coding::encode(
        record, {.dates = foundation::coding::DateStrategy::iso8601WithFractionalSeconds});
}

} // namespace vitrane::core
