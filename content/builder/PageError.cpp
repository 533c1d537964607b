#include "content/builder/PageError.h"

#include "content/pages/Page.h"

namespace vitrane::core {

std::string PageError::errorDescription() const
{
    const auto& page = conflict() ? conflict()->localPage : nullptr;
    return recordErrorDescription(kind(), "page", page ? page->settings->name() : std::string());
}

PlatformError PageError::nsError() const
{
    PlatformError error{std::string(errorDomain), code(), {}};
    error.userInfo.emplace(std::string(PlatformError::localizedDescriptionKey), errorDescription());
    return error;
}

} // namespace vitrane::core
