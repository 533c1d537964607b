// The reverse geocoder against a Nominatim-shaped service on 127.0.0.1.
#include <gtest/gtest.h>

#include <optional>

#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/identity/AppIdentity.h"
#include "platform/location/NominatimGeocoder.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/location/NominatimServer.h"

using platform::Geocoder;
using platform::NominatimGeocoder;
using platform::Placemark;
using testsupport::NominatimServer;

namespace {

struct Outcome {
    std::vector<Placemark> placemarks;
    std::optional<std::string> error;
    bool onMainThread = false;
};

Outcome geocode(Geocoder& geocoder, platform::Coordinate at = {48.8566, 2.3522})
{
    std::optional<Outcome> outcome;
    geocoder.reverseGeocode({at, 10, {}}, [&](std::vector<Placemark> placemarks, std::optional<std::string> error) {
        outcome = Outcome{std::move(placemarks), std::move(error), platform::DispatchQueue::isMainThread()};
    });
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20)));
    return outcome.value_or(Outcome{{}, "no answer", false});
}

} // namespace

TEST(NominatimGeocoder, FindsTheCountryOfALocationOnTheService)
{
    NominatimServer server([](double, double) { return NominatimServer::place("fr"); });
    NominatimGeocoder geocoder(server.address() + "/", "kiosk@example.test");

    const auto outcome = geocode(geocoder, {48.8566, 2.3522});
    EXPECT_EQ(outcome.error, std::nullopt);
    ASSERT_EQ(outcome.placemarks.size(), 1u);
    EXPECT_EQ(outcome.placemarks[0].isoCountryCode, "FR") << "ISO codes are upper case";
    EXPECT_EQ(outcome.placemarks[0].locality, "Paris");
    EXPECT_TRUE(outcome.onMainThread);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_DOUBLE_EQ(std::stod(requests[0].at("lat")), 48.8566);
    EXPECT_DOUBLE_EQ(std::stod(requests[0].at("lon")), 2.3522);
    EXPECT_EQ(requests[0].at("email"), "kiosk@example.test");
    EXPECT_EQ(requests[0].at("format"), "json");

    // A place without a country gives a placemark without a code.
    NominatimServer sea([](double, double) {
        return NominatimServer::Answer{200, R"({"place_id":2,"lat":"0","lon":"-30","address":{}})"};
    });
    NominatimGeocoder overTheSea(sea.address());
    const auto nowhere = geocode(overTheSea, {0, -30});
    EXPECT_EQ(nowhere.error, std::nullopt);
    ASSERT_EQ(nowhere.placemarks.size(), 1u);
    EXPECT_EQ(nowhere.placemarks[0].isoCountryCode, std::nullopt);
}

TEST(NominatimGeocoder, ReportsWhatTheServiceCouldNotAnswerAsAnError)
{
    const std::vector<NominatimServer::Answer> answers = {
        {500, "down"},
        {200, R"({"error":"Unable to geocode"})"},
        {200, "not json"},
        {200, R"([1, 2)"},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(std::to_string(answer.status) + " " + answer.body);
        NominatimServer server([answer](double, double) { return answer; });
        NominatimGeocoder geocoder(server.address());
        const auto outcome = geocode(geocoder);
        EXPECT_TRUE(outcome.error && !outcome.error->empty());
        EXPECT_TRUE(outcome.placemarks.empty());
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_EQ(server.requests().size(), 1u);
    }

    // Nothing listening.
    std::string gone;
    {
        NominatimServer server([](double, double) { return NominatimServer::place("fr"); });
        gone = server.address();
    }
    NominatimGeocoder geocoder(gone);
    EXPECT_TRUE(geocode(geocoder).error);
}

TEST(NominatimGeocoder, AsksOnlyAServiceItMayAsk)
{
    struct Case {
        const char* address;
        bool usable;
    };
    const Case cases[] = {
        {"https://nominatim.example.org", true},
        {"https://geo.example.org:8443/nominatim/", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost/nominatim", true},
        {"", false},
        {"nominatim.example.org", false},
        {"http://nominatim.example.org", false}, // locations in clear over the network
        {"ftp://127.0.0.1", false},
        {"https://user:secret@nominatim.example.org", false},
        {"https://nominatim.example.org/?key=1", false},
        {"https://nominatim.example.org/#top", false},
    };
    for (const auto& [address, usable] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(NominatimGeocoder::addressProblem(address) == std::nullopt, usable);
    }

    // A refused address fails each request with its reason, and asks nobody.
    NominatimGeocoder refused("http://nominatim.example.org");
    const auto outcome = geocode(refused);
    ASSERT_TRUE(outcome.error);
    EXPECT_NE(outcome.error->find("https"), std::string::npos) << *outcome.error;
    EXPECT_TRUE(outcome.onMainThread);
    NominatimGeocoder anywhere("https://nominatim.example.org");
    EXPECT_EQ(geocode(anywhere, {91, 0}).error, "The location is not a valid coordinate.");
}

TEST(NominatimGeocoder, TheSystemGeocoderAsksTheServiceItsSettingNames)
{
    testsupport::TempFolder folder;
    platform::UserDefaults::setStorageFolder(folder.path());
    platform::ScopedAppIdentity identity({"com.vastel.ozt.VitraneApp", "VitraneApp", "3.2.0", "1"});
    const auto defaults = platform::UserDefaults::standard();

    // None is built in.
    const auto unset = geocode(*Geocoder::makeDefault());
    ASSERT_TRUE(unset.error);
    EXPECT_NE(unset.error->find("ReverseGeocodingServiceURL"), std::string::npos) << *unset.error;

    NominatimServer server([](double latitude, double) { return NominatimServer::place(latitude > 0 ? "ca" : "ar"); });
    defaults->set(std::string(Geocoder::serviceKey), server.address());
    defaults->set(std::string(Geocoder::contactKey), "staff@example.test");
    const auto geocoder = Geocoder::makeDefault();
    EXPECT_EQ(geocode(*geocoder, {45.5, -73.6}).placemarks.at(0).isoCountryCode, "CA");
    EXPECT_EQ(geocode(*geocoder, {-34.6, -58.4}).placemarks.at(0).isoCountryCode, "AR");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].at("email"), "staff@example.test");
}
