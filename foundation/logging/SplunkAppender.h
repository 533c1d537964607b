#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/logging/Appender.h"

namespace foundation::logging {

class FileAppender;

// An entry tagged with the application that logged it, for the log platform.
class SplunkEntry final : public Entry {
public:
    SplunkEntry(std::string appName, Context context, std::string message)
        : Entry(std::move(context), std::move(message))
        , appName_(std::move(appName))
    {
    }

    const std::string& appName() const { return appName_; }

private:
    const std::string appName_;
};

// Formats a SplunkEntry as one compact JSON object for the log platform, with
// "time" first: {"time":"2024-05-01T13:45:12Z","msg":"started","app":"Kiosk",
// "level":"info"} ("/" written as "\/"). Any other entry gives the fixed line
// {"msg": "Log line suppressed; invalid entry data.", "level": "Error"} and a
// warning through Log.
class SplunkEntryFormatter final : public CodableEntryFormatter {
public:
    static constexpr std::string_view invalidEntryLine
        = R"({"msg": "Log line suppressed; invalid entry data.", "level": "Error"})";
    static constexpr std::string_view serializationFailureLine
        = R"({"msg": "Log line suppressed; unable to serialize data into JSON.", "level": "Error"})";
    static constexpr std::string_view invalidEntryWarning = "Expected `entry` to be an instance of `SplunkEntry`.";

    std::string stringForEntry(const EntryPtr& entry) override;
    EntryFormatterDescription formatterDescription() override;

    // ISO 8601 internet date and time in UTC: 2024-05-01T13:45:12Z.
    static std::string internetDateString(std::chrono::system_clock::time_point date);
};

// Writes entries as JSON lines for the log platform into rotating files that
// each hold one JSON array: a file appender (made on the first append) with
// "[" as file prefix, "," between entries and "]" as suffix, formatting with
// SplunkEntryFormatter whatever the logger's default formatter is.
class SplunkAppender final : public Appender {
public:
    SplunkAppender(std::filesystem::path directory, std::string fileName, std::optional<std::int64_t> maxFileSize,
        std::optional<std::int64_t> maxFileCount, std::string appName);

    AppenderDescription appenderDescription() override;
    // Always a new SplunkEntryFormatter.
    EntryFormatterPtr formatter() const override;
    void append(const EntryPtr& entry, const EntryFormatterPtr& defaultFormatter) override;

    const std::filesystem::path& directory() const { return directory_; }
    const std::string& fileName() const { return fileName_; }
    const std::optional<std::int64_t>& maxFileSize() const { return maxFileSize_; }
    const std::optional<std::int64_t>& maxFileCount() const { return maxFileCount_; }
    const std::string& appName() const { return appName_; }

    // The file appender, made once on first use.
    const std::shared_ptr<FileAppender>& fileAppender();

private:
    const std::filesystem::path directory_;
    const std::string fileName_;
    const std::optional<std::int64_t> maxFileSize_;
    const std::optional<std::int64_t> maxFileCount_;
    const std::string appName_;
    std::once_flag once_;
    std::shared_ptr<FileAppender> fileAppender_;
};

} // namespace foundation::logging
