#include "content/files/FileOperations.h"

#include <cerrno>

#include <sys/stat.h>

namespace vitrane::core {

namespace fs = std::filesystem;

namespace {

bool namesNothing(const std::error_code& error)
{
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

} // namespace

bool isReachable(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

foundation::Result<std::vector<fs::path>, std::error_code> directoryContents(const fs::path& folder, bool recursive)
{
    using Outcome = foundation::Result<std::vector<fs::path>, std::error_code>;
    std::error_code error;
    const auto status = fs::status(folder, error);
    if (error && !namesNothing(error))
        return Outcome::failure(error);
    if (!fs::is_directory(status))
        return Outcome::success({});
    std::vector<fs::path> items;
    if (recursive) {
        fs::recursive_directory_iterator walk(folder, error);
        for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error))
            items.push_back(walk->path());
        if (error)
            items.clear();
        return Outcome::success(std::move(items));
    }
    fs::directory_iterator listing(folder, error);
    for (const fs::directory_iterator end; !error && listing != end; listing.increment(error))
        items.push_back(listing->path());
    if (error)
        return Outcome::failure(error);
    return Outcome::success(std::move(items));
}

std::optional<std::chrono::system_clock::time_point> modificationDate(const fs::path& path)
{
    struct stat information { };
    if (::stat(path.c_str(), &information) != 0)
        return std::nullopt;
    using namespace std::chrono;
    return system_clock::time_point(duration_cast<system_clock::duration>(
        seconds(information.st_mtim.tv_sec) + nanoseconds(information.st_mtim.tv_nsec)));
}

std::optional<std::string> canonicalPath(const fs::path& path)
{
    std::error_code error;
    auto canonical = fs::canonical(path, error);
    if (error)
        return std::nullopt;
    return canonical.string();
}

std::error_code createDirectoryIfNeeded(const fs::path& path)
{
    std::error_code error;
    if (fs::exists(path, error) || error)
        return error;
    fs::create_directories(path, error);
    return error;
}

std::error_code removeIfReachable(const fs::path& path)
{
    if (!isReachable(path))
        return {};
    std::error_code error;
    fs::remove_all(path, error);
    return error;
}

bool isDirectory(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool isHidden(const fs::path& path)
{
    auto name = path.filename();
    if (name.empty())
        name = path.parent_path().filename();
    return name.native().starts_with('.') && name != "." && name != "..";
}

foundation::Result<std::uintmax_t, std::error_code> fileSize(const fs::path& path)
{
    using Outcome = foundation::Result<std::uintmax_t, std::error_code>;
    std::error_code error;
    const auto status = fs::status(path, error);
    if (error)
        return Outcome::failure(error);
    if (!fs::is_regular_file(status))
        return Outcome::success(0);
    const auto size = fs::file_size(path, error);
    if (error)
        return Outcome::failure(error);
    return Outcome::success(size);
}

} // namespace vitrane::core
