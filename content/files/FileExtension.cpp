#include "content/files/FileExtension.h"

#include <string>

namespace vitrane::core {

bool FileExtension::matches(const std::filesystem::path& path, std::string_view extension)
{
    const auto found = path.extension().native();
    return !found.empty() && std::string_view(found).substr(1) == extension;
}

std::filesystem::path FileExtension::appending(std::filesystem::path path, std::string_view extension)
{
    path += ".";
    path += extension;
    return path;
}

std::filesystem::path FileExtension::replacing(std::filesystem::path path, std::string_view extension)
{
    path.replace_extension(std::string(".").append(extension));
    return path;
}

} // namespace vitrane::core
