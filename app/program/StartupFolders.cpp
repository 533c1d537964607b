#include "app/program/StartupFolders.h"

#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include "app/folders/AppFolder.h"
#include "app/logging/LogFolders.h"
#include "foundation/coding/Coding.h"
#include "foundation/coding/WholeSeconds.h"
#include "platform/support/AtomicFile.h"
#include "platform/support/FileDescriptor.h"

namespace vitrane::app {

namespace fs = std::filesystem;

namespace {

// The deepest part of the path that exists (the path itself when it does); empty when none does.
fs::path deepestExisting(const fs::path& folder)
{
    std::error_code error;
    for (fs::path part = folder; !part.empty(); part = part.parent_path()) {
        if (fs::symlink_status(part, error).type() != fs::file_type::not_found && !error)
            return part;
        if (part == part.parent_path())
            break;
    }
    return {};
}

constexpr std::string_view runMarkName = "RunMark.json";
// A mark is a few dozen bytes: anything much larger was never one.
constexpr std::size_t runMarkLimit = 4096;

std::optional<std::string> writeRunMark(const fs::path& file, const RunMark& mark)
{
    const auto text = foundation::coding::encode(mark);
    if (text.isFailure())
        return text.error().description();
    if (const auto failed = platform::writeFileAtomically(file, text.value()))
        return "The run mark " + file.string() + " cannot be written: " + failed.message() + ".";
    return std::nullopt;
}

} // namespace

const foundation::coding::RecordCoding<RunMark>& RunMark::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<RunMark> table
        = RecordCoding<RunMark>(required("state", &RunMark::state), required("process", &RunMark::process),
            required("started", &RunMark::started))
              .afterDecoding([](RunMark& mark, ObjectReader&) {
                  // The mark holds whole seconds: a fraction read here would be gone after the next write.
                  mark.started = foundation::coding::wholeSeconds(mark.started);
              });
    return table;
}

fs::path runMarkFile()
{
    return logFolder(AppFolder::logs).parent_path() / runMarkName;
}

RunMarkStart markRunStarted(const fs::path& file)
{
    RunMarkStart start;
    // Read no further than a mark could reach, and never through a link.
    if (const auto in = platform::FileDescriptor::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)) {
        std::string text(runMarkLimit + 1, '\0');
        std::size_t length = 0;
        if (in.readAt(0, text.data(), text.size(), length) == 0 && length <= runMarkLimit) {
            text.resize(length);
            auto last = foundation::coding::decode<RunMark>(text);
            if (last.isSuccess() && last.value().state == RunState::running)
                start.uncleanEnd = std::move(last).value();
        }
    }
    platform::removeStaleTemporaryFiles(
        file.parent_path(), [name = file.filename().string()](std::string_view target) { return target == name; });
    start.current.process = ::getpid();
    // Whole seconds, as the mark keeps them.
    start.current.started = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    start.failure = writeRunMark(file, start.current);
    return start;
}

std::optional<std::string> markRunEnded(const fs::path& file, RunMark mark)
{
    mark.state = RunState::ended;
    return writeRunMark(file, mark);
}

std::string uncleanEndLine(const RunMark& mark)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(mark.started);
    std::tm parts{};
    char started[32] = "an unknown time";
    if (::gmtime_r(&seconds, &parts))
        std::strftime(started, sizeof started, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return "The last run ended uncleanly (it started at " + std::string(started) + " as process "
        + std::to_string(mark.process) + ")";
}

std::optional<std::string> makeRequiredFolder(const fs::path& folder, std::string_view what)
{
    const std::string named = std::string(what) + " " + folder.string() + " cannot be made: ";
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error && fs::is_directory(folder, error))
        return std::nullopt;
    const fs::path existing = deepestExisting(folder);
    std::error_code statusError;
    if (!existing.empty() && !fs::is_directory(existing, statusError))
        return named + existing.string() + " is not a folder.";
    if (!error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (existing.empty())
        return named + error.message() + ".";
    return named + "making it in " + existing.string() + " failed: " + error.message() + ".";
}

void narrowToOwner(const fs::path& folder)
{
    std::error_code error;
    const auto strip = [](const fs::path& path, const fs::file_status& status) {
        if ((status.permissions() & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none)
            return;
        std::error_code ignored;
        fs::permissions(path, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove, ignored);
    };
    const auto top = fs::symlink_status(folder, error);
    if (error || top.type() != fs::file_type::directory)
        return;
    // The folder first: once it is closed, nothing inside can be swapped by another user.
    strip(folder, top);
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
        const auto status = walk->symlink_status(error);
        if (error)
            break;
        if (status.type() == fs::file_type::directory || status.type() == fs::file_type::regular)
            strip(walk->path(), status);
    }
}

std::optional<std::string> makeStartupFolders()
{
    const fs::path logs = logFolder(AppFolder::logs);
    if (auto failed = makeRequiredFolder(logs.parent_path(), "The persistent data folder"))
        return failed;
    auto failed = makeRequiredFolder(logs, "The log folder");
    // What earlier runs made under a wider mask (the device's identity, its store, what
    // shoppers did, the packages): the user's alone from now on.
    narrowToOwner(logs.parent_path());
    narrowToOwner(fs::path(g_get_user_config_dir()) / "vitrane");
    narrowToOwner(fs::path(g_get_user_data_dir()) / "vitrane");
    narrowToOwner(vitraneURL(AppFolder::packages, true));
    return failed;
}

} // namespace vitrane::app
