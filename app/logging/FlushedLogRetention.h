#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vitrane::app {

// How much of the flushed console and event logs is kept in "logs/flushed": nothing uploads or
// removes them otherwise, so a unit running for months would fill its disk.
struct FlushedLogRetention {
    // Seconds since a file's last write after which it goes.
    double maxAge = 14.0 * 24 * 60 * 60;
    // Bytes the kept files may take together; the oldest go first.
    std::uintmax_t maxTotalBytes = 200ULL * 1024 * 1024;

    // The flushed files of these log file names ("Console.log" flushes as "Console~<date>.log").
    std::vector<std::string> fileNames{"Console.log", "Events.log"};

    // Applies both limits to the folder (age against the clock in force); archives and the
    // files of other logs are never touched. Any thread.
    void prune(const std::filesystem::path& flushedFolder) const;
};

} // namespace vitrane::app
