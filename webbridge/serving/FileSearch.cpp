#include "webbridge/serving/FileSearch.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "webbridge/messages/Logger.h"

namespace vitrane::webbridge {

namespace {

bool isInside(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    const auto [end, _] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

} // namespace

std::optional<std::filesystem::path> findURL(std::string_view fileName, const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::canonical(folder, error);
    fs::recursive_directory_iterator entries;
    if (!error)
        entries = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
    if (error) {
        Logger::error("Invalid directory path.");
        return std::nullopt;
    }
    const auto dot = fileName.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? fileName : fileName.substr(dot + 1);
    for (; entries != fs::recursive_directory_iterator(); entries.increment(error)) {
        if (error)
            break;
        const fs::path& path = entries->path();
        const std::string name = path.filename().string();
        if (!name.ends_with(extension) || name != fileName)
            continue;
        // A link leading out of the folder is no file of it.
        std::error_code linkError;
        const fs::path target = fs::canonical(path, linkError);
        if (linkError || !isInside(target, root) || !fs::is_regular_file(target, linkError))
            continue;
        return path.lexically_relative(root);
    }
    Logger::error("Unable to find " + std::string(fileName) + " in the directory.");
    return std::nullopt;
}

} // namespace vitrane::webbridge
