#include "content/files/PlatformError.h"

namespace vitrane::core {

PlatformError PlatformError::url(URLErrorCode code, std::optional<std::string> description)
{
    PlatformError error{std::string(urlErrorDomain), code, {}};
    if (description)
        error.userInfo.emplace(std::string(localizedDescriptionKey), std::move(*description));
    return error;
}

std::optional<std::string> PlatformError::text(std::string_view key) const
{
    const auto found = userInfo.find(key);
    return found == userInfo.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::string PlatformError::localizedDescription() const
{
    if (auto described = text(localizedDescriptionKey))
        return std::move(*described);
    return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
}

} // namespace vitrane::core
