#include "platform/location/NominatimGeocoder.h"

#include <geocode-glib/geocode-glib.h>

#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/identity/AppIdentity.h"
#include "platform/support/GLibPointers.h"

namespace platform {
namespace {

struct UriUnref {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};

std::string withoutTrailingSlashes(std::string address)
{
    while (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    return address;
}

std::string userAgent()
{
    const auto identity = AppIdentity::current();
    return identity.version.empty() ? identity.name : identity.name + "/" + identity.version;
}

} // namespace

struct NominatimGeocoder::State {
    std::optional<std::string> problem;
    // Made and used on the worker only.
    std::string baseAddress;
    std::string contactEmail;
    GObjectPtr<GeocodeNominatim> backend;
    DispatchQueue worker = DispatchQueue::serial("platform.location.geocoder");

    GeocodeNominatim* service()
    {
        if (!backend) {
            backend.reset(geocode_nominatim_new(baseAddress.c_str(), contactEmail.c_str()));
            g_object_set(backend.get(), "user-agent", userAgent().c_str(), nullptr);
        }
        return backend.get();
    }

    // On the worker: blocks until the service answered (or failed).
    std::pair<std::vector<Placemark>, std::optional<std::string>> resolve(const Location& location)
    {
        if (problem) {
            return {{}, problem};
        }
        if (!location.coordinate.isValid()) {
            return {{}, "The location is not a valid coordinate."};
        }
        const double accuracy
            = location.horizontalAccuracy >= 0 ? location.horizontalAccuracy : GEOCODE_LOCATION_ACCURACY_UNKNOWN;
        GObjectPtr<GeocodeLocation> place(
            geocode_location_new(location.coordinate.latitude, location.coordinate.longitude, accuracy));
        GObjectPtr<GeocodeReverse> reverse(geocode_reverse_new_for_location(place.get()));
        geocode_reverse_set_backend(reverse.get(), GEOCODE_BACKEND(service()));
        GErrorSlot error;
        GObjectPtr<GeocodePlace> found(geocode_reverse_resolve(reverse.get(), error.out()));
        if (!found) {
            return {{}, error ? std::string(error.get()->message) : std::string("The service found no place there.")};
        }
        Placemark placemark;
        if (const char* code = geocode_place_get_country_code(found.get()); code && *code) {
            placemark.isoCountryCode = code;
        }
        if (const char* town = geocode_place_get_town(found.get()); town && *town) {
            placemark.locality = town;
        }
        return {{std::move(placemark)}, std::nullopt};
    }
};

NominatimGeocoder::NominatimGeocoder(std::string baseAddress, std::string contactEmail)
    : state_(std::make_shared<State>())
{
    state_->problem = addressProblem(baseAddress);
    state_->baseAddress = withoutTrailingSlashes(std::move(baseAddress));
    state_->contactEmail = std::move(contactEmail);
}

// A request still running finishes on the worker; its completion is then dropped.
NominatimGeocoder::~NominatimGeocoder() = default;

void NominatimGeocoder::reverseGeocode(const Location& location, Completion completion)
{
    // The state goes with the worker's last block, so that the service is freed on its thread.
    state_->worker.async([state = state_, location, completion = std::move(completion)]() mutable {
        auto [placemarks, error] = state->resolve(location);
        DispatchQueue::main().async([completion = std::move(completion), placemarks = std::move(placemarks),
                                        error = std::move(error)] { completion(placemarks, error); });
    });
}

std::optional<std::string> NominatimGeocoder::addressProblem(const std::string& baseAddress)
{
    if (baseAddress.empty()) {
        return "No reverse geocoding service is set (the setting \"" + std::string(serviceKey) + "\").";
    }
    std::unique_ptr<GUri, UriUnref> uri(g_uri_parse(baseAddress.c_str(), G_URI_FLAGS_NONE, nullptr));
    const char* scheme = uri ? g_uri_get_scheme(uri.get()) : nullptr;
    const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
    if (!scheme || !host || !*host || g_uri_get_userinfo(uri.get()) || g_uri_get_query(uri.get())
        || g_uri_get_fragment(uri.get())) {
        return "The reverse geocoding service's address is not a web address: " + baseAddress;
    }
    const std::string_view kind(scheme);
    const std::string_view name(host);
    const bool local = name == "127.0.0.1" || name == "::1" || name == "localhost";
    if (kind != "https" && !(kind == "http" && local)) {
        return "The reverse geocoding service's address must be https (http only to this computer): " + baseAddress;
    }
    return std::nullopt;
}

std::shared_ptr<Geocoder> Geocoder::makeDefault()
{
    const auto defaults = UserDefaults::standard();
    return std::make_shared<NominatimGeocoder>(defaults->stringForKey(std::string(serviceKey)).value_or(""),
        defaults->stringForKey(std::string(contactKey)).value_or(""));
}

} // namespace platform
