#include "webbridge/session/ResourceBundle.h"

#include <dlfcn.h>

#include <system_error>

#include "webbridge/messages/Logger.h"

namespace vitrane::webbridge {

namespace {

// An address inside the bridge's code, to find the file that holds it.
void marker()
{
}

std::optional<std::filesystem::path> programFolder()
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return program.parent_path();
}

std::optional<std::filesystem::path> codeFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&marker), &info) == 0 || !info.dli_fname)
        return std::nullopt;
    std::error_code error;
    const auto file = std::filesystem::canonical(info.dli_fname, error);
    if (error)
        return std::nullopt;
    return file.parent_path();
}

} // namespace

std::vector<std::filesystem::path> ResourceBundle::candidates()
{
    std::vector<std::filesystem::path> folders;
    const auto program = programFolder();
    if (program)
        folders.push_back(program->parent_path() / "share" / "vitrane");
    if (const auto code = codeFolder())
        folders.push_back(*code);
    if (program)
        folders.push_back(*program);
    return folders;
}

std::optional<std::filesystem::path> ResourceBundle::find(const std::vector<std::filesystem::path>& candidates)
{
    for (const auto& candidate : candidates) {
        std::error_code error;
        const auto bundle = candidate / folderName;
        if (std::filesystem::is_directory(bundle, error))
            return bundle;
    }
    // A packaging fault of the program; the web views still work without the script.
    Logger::error("unable to find bundle named SignKit_SignKit");
    return std::nullopt;
}

const std::optional<std::filesystem::path>& ResourceBundle::shared()
{
    static const std::optional<std::filesystem::path> bundle = find(candidates());
    return bundle;
}

} // namespace vitrane::webbridge
