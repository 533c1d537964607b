#include "content/pages/PageError.h"

#include "content/pages/Page.h"

namespace vitrane::core {

PageError PageError::conflictingChanges(PageConflict conflict)
{
    PageError error(Kind::conflictingChanges);
    error.conflict_ = std::move(conflict);
    return error;
}

std::string PageError::errorDescription() const
{
    switch (kind_) {
    case Kind::conflictingChanges: {
        const auto& page = conflict_ ? conflict_->localPage : nullptr;
        const std::string name = page ? page->settings->name() : std::string();
        return "The page \"" + name + "\" has changed on the server";
    }
    case Kind::unsupportedVersion:
        return "This version of Vitrane Builder is too old. Update to a newer version.";
    case Kind::cantDecodeServerData:
        return "The data from the server can not be decoded";
    case Kind::cantDecodeInternalProperties:
        return "The page's data can not be decoded";
    case Kind::cantDecodeProperties:
        return "The page's settings can not be decoded";
    case Kind::inconsistentData:
        return "The page data is invalid";
    }
    return {};
}

PlatformError PageError::nsError() const
{
    PlatformError error{std::string(errorDomain), code(), {}};
    error.userInfo.emplace(std::string(PlatformError::localizedDescriptionKey), errorDescription());
    return error;
}

} // namespace vitrane::core
