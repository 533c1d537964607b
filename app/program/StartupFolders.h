#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"

namespace vitrane::app {

// Makes a folder the program cannot run without, with its parents; an existing folder is fine.
// When it cannot be made, says what failed and where: the folder, and the part of its path that
// stops it (a file where a folder belongs, or the folder it could not be made in, with the
// system's reason). `what` names the folder for a person ("The log folder").
std::optional<std::string> makeRequiredFolder(const std::filesystem::path& folder, std::string_view what);

// The folders the start makes before anything is written: the persistent data folder (the base
// of every folder kept between runs) and the log folder inside it. The first failure, as above.
// Then the program's folders (the persistent data, its settings and data folders, its downloads
// in the caches) are narrowed to their owner, as narrowToOwner does.
std::optional<std::string> makeStartupFolders();

// Takes every permission of group and others from the folder and from every folder and regular
// file below it; links are neither followed nor changed, and what cannot be changed stays as it
// is. Nothing happens when the folder is missing or is a link.
void narrowToOwner(const std::filesystem::path& folder);

// Whether the run a run mark tells of was still going when the mark was read, or had ended.
enum class RunState { running, ended };
constexpr auto rawValues(RunState)
{
    return foundation::rawValueTable<RunState>({{RunState::running, "running"}, {RunState::ended, "ended"}});
}

// The program's note of its run, kept between runs: written at the start (running, with the
// process and the time) and at the program's own end (ended). A mark still saying running at the
// next start tells of a run that ended otherwise: a crash, a kill, the out-of-memory killer, the
// service manager ending a hung run.
struct RunMark {
    RunState state = RunState::running;
    std::int64_t process = 0;
    std::chrono::system_clock::time_point started;

    bool operator==(const RunMark&) const = default;
    static const foundation::coding::RecordCoding<RunMark>& coding();
};

// "RunMark.json" in the persistent data folder.
std::filesystem::path runMarkFile();

// What the start finds of the last run and marks of its own.
struct RunMarkStart {
    // This run's mark, as written.
    RunMark current;
    // The last run's mark when it says that run was still going; none after a clean end, without
    // a mark or with one that does not read.
    std::optional<RunMark> uncleanEnd;
    // Why this run's mark could not be written; none when it was.
    std::optional<std::string> failure;
};

// Reads the mark the last run left, then writes this run's, running (whole, 0600), after taking
// away what writes cut short by a kill left beside it.
RunMarkStart markRunStarted(const std::filesystem::path& file);
// Writes the mark of a run that ends by itself: ended. Says why it could not.
std::optional<std::string> markRunEnded(const std::filesystem::path& file, RunMark mark);
// The log line of an unclean end: "The last run ended uncleanly (it started at
// 2024-05-01T13:45:12Z as process 1234)".
std::string uncleanEndLine(const RunMark& mark);

} // namespace vitrane::app
