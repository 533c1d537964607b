#include "app/errors/QVAError.h"

#include <mutex>

namespace vitrane::app {

namespace {

struct LookupState {
    std::mutex mutex;
    LocalizedStringLookup lookup;
};

LookupState& lookupState()
{
    static LookupState state;
    return state;
}

} // namespace

void setLocalizedStringLookup(LocalizedStringLookup lookup)
{
    auto& state = lookupState();
    const std::lock_guard guard(state.mutex);
    state.lookup = std::move(lookup);
}

std::string localizedString(std::string_view key, std::string_view defaultValue)
{
    LocalizedStringLookup lookup;
    {
        auto& state = lookupState();
        const std::lock_guard guard(state.mutex);
        lookup = state.lookup;
    }
    return lookup ? lookup(key, defaultValue) : std::string(defaultValue);
}

std::string_view QVAError::localizationKey(Kind kind)
{
    switch (kind) {
    case Kind::serverError:
        return "";
    case Kind::unknown:
        return "QVA.Error.Description.Unknown";
    case Kind::storeNotSelected:
        return "QVA.Error.Description.NoStore";
    case Kind::productSetNotSelected:
        return "QVA.Error.Description.NoProductSet";
    case Kind::serialNumberMissing:
        return "QVA.Error.Description.NoSerialNumber";
    case Kind::productModelIdentifierMissing:
        return "QVA.Error.Description.NoProductModelIdentifier";
    case Kind::deviceNotDocked:
        return "QVA.Error.Description.DockNotConnected";
    case Kind::deviceNotPowered:
        return "QVA.Planogram.DockOrCableNotConnected.Message";
    case Kind::fileHashMismatch:
        return "QVA.Error.Description.FileHashMismatch";
    case Kind::noMatchingPublishedVideos:
        return "QVA.Error.Description.NoVideoPublished";
    case Kind::videoSurrogateDeviceTypeNotFound:
        return "QVA.Error.Description.NotFoundSurrogateDeviceType";
    }
    return "";
}

std::string_view QVAError::defaultDescription(Kind kind)
{
    switch (kind) {
    case Kind::serverError:
        return "";
    case Kind::unknown:
        return "An unknown error has occurred.";
    case Kind::storeNotSelected:
        return "You must choose a store to continue.";
    case Kind::productSetNotSelected:
        return "You must sync to a product set with Plano app.";
    case Kind::serialNumberMissing:
        return "No content found for this device serial number.";
    case Kind::productModelIdentifierMissing:
        return "No content found for this device.";
    case Kind::deviceNotDocked:
        return "Please connect a dock or cable and try again.";
    case Kind::deviceNotPowered:
        return "A dock or cable is not connected to the device. Reconnect to power and wait 60 seconds, then try "
               "again.";
    case Kind::fileHashMismatch:
        return "File hash signatures do not match.";
    case Kind::noMatchingPublishedVideos:
        return "No videos have been published for this store and PMID.";
    case Kind::videoSurrogateDeviceTypeNotFound:
        return "Device type for videos not found.";
    }
    return "";
}

std::string QVAError::errorDescription() const
{
    if (kind_ == Kind::serverError)
        return response_ ? response_->displayMessage() : std::string();
    return localizedString(localizationKey(kind_), defaultDescription(kind_));
}

} // namespace vitrane::app
