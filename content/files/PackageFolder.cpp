#include "content/files/PackageFolder.h"

#include "content/files/PlatformError.h"

namespace vitrane::core {

std::optional<foundation::AnyError> createPackageFolderIfNeeded(const std::filesystem::path& folder)
{
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (std::filesystem::is_directory(status))
        return std::nullopt;
    if (std::filesystem::exists(status))
        return foundation::AnyError(PlatformError::url(PlatformError::cannotCreateFile));
    std::filesystem::create_directories(folder, error);
    if (error)
        return foundation::AnyError(error);
    return std::nullopt;
}

} // namespace vitrane::core
