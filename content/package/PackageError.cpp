#include "content/package/PackageError.h"

#include <mutex>

namespace vitrane::core {

PackageError PackageError::localeNotAvailable(std::string locale, std::string currentRegion)
{
    return {Kind::localeNotAvailable, Locale{std::move(locale), std::move(currentRegion)}};
}

std::string PackageError::title() const
{
    switch (kind_) {
    case Kind::conflictingChanges:
        return "Conflicting Changes";
    case Kind::saveError:
        return "Unable to Save";
    case Kind::localeNotAvailable:
        return "Locale Not Available";
    case Kind::unsupportedVersion:
        return "Unsupported Version";
    case Kind::cantDecodeServerData:
        return "Unable to Read Server Data";
    case Kind::cantDecodeInternalProperties:
        return "Unable to Read Internal Properties";
    case Kind::cantDecodeProperties:
        return "Unable to Read Properties";
    case Kind::inconsistentData:
        return "Inconsistent Data";
    }
    return {};
}

std::string PackageError::errorDescription() const
{
    switch (kind_) {
    case Kind::conflictingChanges: {
        const auto* conflict = std::get_if<PackageConflict>(&payload_);
        const auto name = conflict && conflict->localPackage ? conflict->localPackage->packageName() : std::string();
        return "The package \"" + name + "\" has changed on the server";
    }
    case Kind::saveError: {
        const auto* underlying = std::get_if<foundation::AnyError>(&payload_);
        return "Error saving to the server \"" + (underlying ? underlying->description() : std::string()) + "\"";
    }
    case Kind::localeNotAvailable: {
        const auto* locale = std::get_if<Locale>(&payload_);
        return "Locale `" + (locale ? locale->locale : std::string()) + "` is not available for `"
            + (locale ? locale->currentRegion : std::string()) + "` region.";
    }
    case Kind::unsupportedVersion:
        return "This version of Vitrane Builder is too old. Update to a newer version.";
    case Kind::cantDecodeServerData:
        return "The data from the server can not be decoded";
    case Kind::cantDecodeInternalProperties:
        return "The package's data can not be decoded";
    case Kind::cantDecodeProperties:
        return "The package's settings can not be decoded";
    case Kind::inconsistentData:
        return "The package data is invalid";
    }
    return {};
}

std::optional<std::string> PackageError::failureReason() const
{
    if (kind_ != Kind::localeNotAvailable)
        return std::nullopt;
    const auto* locale = std::get_if<Locale>(&payload_);
    return "Package does not contain a region that supports " + (locale ? locale->locale : std::string()) + ".";
}

std::optional<std::string> PackageError::recoverySuggestion() const
{
    if (kind_ != Kind::localeNotAvailable)
        return std::nullopt;
    const auto* locale = std::get_if<Locale>(&payload_);
    return "Add a region that supports the " + (locale ? locale->locale : std::string())
        + " locale in Package settings.";
}

int PackageError::nsErrorCode() const
{
    return kind_ == Kind::localeNotAvailable ? 1 : -1;
}

PlatformError PackageError::nsError() const
{
    PlatformError error{errorDomain, nsErrorCode(), {}};
    if (auto description = errorDescription(); !description.empty())
        error.userInfo.emplace(std::string(PlatformError::localizedDescriptionKey), std::move(description));
    if (kind_ == Kind::localeNotAvailable) {
        error.userInfo.emplace(std::string(PlatformError::localizedRecoverySuggestionKey), *recoverySuggestion());
        error.userInfo.emplace(std::string(PlatformError::localizedFailureReasonKey), *failureReason());
    }
    return error;
}

namespace {
std::mutex handlerMutex;
std::shared_ptr<PackageErrorHandler>& installedHandler()
{
    static std::shared_ptr<PackageErrorHandler> handler;
    return handler;
}
} // namespace

std::shared_ptr<PackageErrorHandler> packageErrorHandler()
{
    std::lock_guard lock(handlerMutex);
    return installedHandler();
}

void setPackageErrorHandler(std::shared_ptr<PackageErrorHandler> handler)
{
    std::lock_guard lock(handlerMutex);
    installedHandler() = std::move(handler);
}

} // namespace vitrane::core
