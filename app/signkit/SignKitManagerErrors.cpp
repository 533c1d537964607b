#include "app/signkit/SignKitManagerErrors.h"

namespace vitrane::app {

std::string SignKitManagerErrors::Reset::errorDescription() const
{
    switch (case_) {
    case Case::invalidIdentifier:
        return "Invalid identifier string.";
    case Case::packageNotFound:
        return "Package not found.";
    case Case::contentProviderNotFound:
        return "Content Provider not found.";
    case Case::webViewsNotFound:
        return "Web views not found.";
    }
    return {};
}

std::optional<std::string> SignKitManagerErrors::Reset::failureReason() const
{
    switch (case_) {
    case Case::invalidIdentifier:
        return "The string `" + identifier_ + "` could not be converted to a UUID";
    case Case::webViewsNotFound:
        return "The current document does not contain any web views.";
    case Case::packageNotFound:
    case Case::contentProviderNotFound:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> SignKitManagerErrors::Reset::recoverySuggestion() const
{
    switch (case_) {
    case Case::invalidIdentifier:
        return "Ensure that " + identifier_ + " is valid and can be converted to a UUID data type.";
    case Case::webViewsNotFound:
        return "Install a package that contains web views.";
    case Case::packageNotFound:
    case Case::contentProviderNotFound:
        break;
    }
    return std::nullopt;
}

webbridge::ErrorObject SignKitManagerErrors::Reset::errorObject() const
{
    webbridge::ErrorObject error;
    error.domain = std::string(errorDomain);
    error.code = code();
    error.localizedDescription = errorDescription();
    error.failureReason = failureReason();
    error.recoverySuggestion = recoverySuggestion();
    return error;
}

} // namespace vitrane::app
