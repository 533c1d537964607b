#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/core/Result.h"
#include "foundation/logging/SystemLog.h"

namespace foundation::logging {
class FileAppender;
}

namespace vitrane::core {

// The application's own log store, so that it can read its recent lines back (the system's log,
// syslog, cannot be read by the program). Installed as the system log (SystemLog::setCurrent; the
// performance monitor reads the one in force; the program itself installs none), every record
// handed to it is kept with its subsystem and category in rotating files of its folder, written by
// a FileAppender ("Application~<time>.json", each one JSON array; whole files, size and count
// limits), and passed on to the system log it wraps.
class ApplicationLog final : public foundation::logging::SystemLog {
public:
    struct Record {
        std::chrono::system_clock::time_point date;
        std::string subsystem;
        std::string category;
        // "default", "info", "debug", "error" or "fault".
        std::string type;
        std::string message;
        bool operator==(const Record&) const = default;
        static const foundation::coding::RecordCoding<Record>& coding();
    };

    static constexpr std::string_view fileName = "Application.json";
    static constexpr std::int64_t maxFileSize = 1024 * 1024;
    static constexpr std::int64_t maxFileCount = 8;

    // $XDG_STATE_HOME/<bundle identifier>/Logs, else ~/.local/state/<bundle identifier>/Logs.
    static std::filesystem::path defaultFolder();

    // Records go to the folder's files, then to `next` (none: kept only).
    ApplicationLog(std::filesystem::path folder, std::shared_ptr<SystemLog> next);
    ~ApplicationLog() override;

    // Every type is kept.
    bool isEnabled(const Handle& handle, Type type) override;
    // Dated by platform::Clock::current(), to the millisecond.
    void write(const Handle& handle, Type type, std::string_view text) override;

    const std::filesystem::path& folder() const { return folder_; }

    // The records of a folder's files, oldest file first. A file that does not read (cut short by
    // a crash before the writer took it back) is skipped; a folder that cannot be listed fails; a
    // missing folder holds none.
    static foundation::Result<std::vector<Record>, std::error_code> readRecords(const std::filesystem::path& folder);
    // The records of one file's text (a JSON array of records); the coder's error when it does not read.
    static foundation::Result<std::vector<Record>, foundation::coding::CodingError> decodeRecords(
        std::string_view text);
    // One record as it is written in a file.
    static foundation::Result<std::string, foundation::coding::CodingError> encodeRecord(const Record& record);

private:
    std::filesystem::path folder_;
    std::shared_ptr<SystemLog> next_;
    std::shared_ptr<foundation::logging::FileAppender> appender_;
};

} // namespace vitrane::core
