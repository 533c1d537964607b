#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace foundation::logging {

// The file helpers of the log files and their flushing. Each answers safely
// (false, true, an empty list) after reporting its own failure through
// Log::reportError.

// The text form of a file URL: "file://" and the percent-encoded absolute path,
// with a final "/" for a folder ("file:///var/log/My%20Logs/").
std::string fileURLText(const std::filesystem::path& path, bool isDirectory = false);
// The path of a file URL text, or of an absolute path given as it is; absent
// for other schemes, relative paths and texts that hold a NUL character.
std::optional<std::filesystem::path> pathFromFileURLText(std::string_view text);

// The names of one appender's log files: a fixed start (the base name and
// "~") and a fixed end ("." and the extension). Both are matched as plain
// text, so characters that mean something in a regular expression cannot make
// the pattern take in unrelated files.
class FileNamePattern {
public:
    FileNamePattern(std::string prefix, std::string suffix)
        : prefix_(std::move(prefix))
        , suffix_(std::move(suffix))
    {
    }

    bool matches(std::string_view name) const
    {
        return name.size() >= prefix_.size() + suffix_.size() && name.starts_with(prefix_) && name.ends_with(suffix_);
    }
    const std::string& prefix() const { return prefix_; }
    const std::string& suffix() const { return suffix_; }
    // The same rule as a regular expression, for messages: Console~.*\.log
    std::string expression() const;

private:
    std::string prefix_;
    std::string suffix_;
};

// True for an existing folder (links followed); false for anything else.
bool isExistingDirectory(const std::filesystem::path& path);

// The entries of a folder (not recursive, in the file system's order) whose
// names match the pattern, or all of them without one. A folder that does not
// exist gives an empty list and the warning "Directory not found: <url>".
std::vector<std::filesystem::path> directoryContents(
    const std::filesystem::path& directory, const FileNamePattern* pattern = nullptr);

// Whether a file is empty; true when its size cannot be read.
bool isEmptyFile(const std::filesystem::path& path);

// When the file was made: its birth time, or, on file systems that keep none,
// its last modification (the closest they record). Absent when the file cannot
// be inspected.
std::optional<std::chrono::system_clock::time_point> creationDate(const std::filesystem::path& path);

// Sort predicate: left was made before right. Files without a readable date
// are reported and compared by path.
bool areInIncreasingOrderByCreationDate(const std::filesystem::path& left, const std::filesystem::path& right);

// The files oldest first. Each date is read once, and files made at the same
// moment (or without a date) keep a stable order by path.
std::vector<std::filesystem::path> sortedByCreationDate(std::vector<std::filesystem::path> files);

// Moves a file to a new name without ever replacing what is there (then
// EEXIST). Across file systems it copies, syncs and removes the original.
std::error_code moveItem(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace foundation::logging
