#include <gtest/gtest.h>

#include <gio/gio.h>

#include <memory>

#include "platform/location/GeoClueLocationProvider.h"
#include "testsupport/DBusStandIn.h"
#include "testsupport/MainLoop.h"

using platform::GeoClueLocationProvider;
using platform::LocationAuthorizationStatus;

namespace {

const char* kGeoClueIntrospection = R"XML(
<node>
  <interface name="org.freedesktop.GeoClue2.Manager">
    <method name="GetClient"><arg type="o" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.GeoClue2.Client">
    <method name="Start"/>
    <method name="Stop"/>
    <property name="Location" type="o" access="read"/>
    <property name="DesktopId" type="s" access="readwrite"/>
    <signal name="LocationUpdated"><arg name="old" type="o"/><arg name="new" type="o"/></signal>
  </interface>
  <interface name="org.freedesktop.GeoClue2.Location">
    <property name="Latitude" type="d" access="read"/>
    <property name="Longitude" type="d" access="read"/>
    <property name="Accuracy" type="d" access="read"/>
    <property name="Timestamp" type="(tt)" access="read"/>
  </interface>
</node>)XML";

constexpr const char* kClientPath = "/org/freedesktop/GeoClue2/Client/1";
constexpr const char* kClientIface = "org.freedesktop.GeoClue2.Client";
constexpr const char* kLocationIface = "org.freedesktop.GeoClue2.Location";

// GeoClue on the private bus: a client whose start is granted or refused, and
// locations published as objects of their own.
class GeoClueStandIn {
public:
    explicit GeoClueStandIn(bool grant)
        : service_("org.freedesktop.GeoClue2", kGeoClueIntrospection)
    {
        service_.addObject("/org/freedesktop/GeoClue2/Manager", "org.freedesktop.GeoClue2.Manager");
        service_.addObject(kClientPath, kClientIface);
        for (const char* path : {"/org/freedesktop/GeoClue2/Location/1", "/org/freedesktop/GeoClue2/Location/2"}) {
            service_.addObject(path, kLocationIface);
        }
        service_.setProperty(kClientPath, kClientIface, "Location", g_variant_new_object_path("/"));
        service_.setMethod("org.freedesktop.GeoClue2.Manager", "GetClient",
            [](const std::string&, GVariant*) { return g_variant_new("(o)", kClientPath); });
        // A refused start answers with an error, as GeoClue's agent does.
        service_.setMethod(kClientIface, "Start",
            [grant](const std::string&, GVariant*) { return grant ? g_variant_new("()") : nullptr; });
        service_.setMethod(kClientIface, "Stop", [](const std::string&, GVariant*) { return g_variant_new("()"); });
    }

    bool start() { return service_.start(); }

    void publish(int index, double latitude, double longitude, bool announce)
    {
        std::string path = "/org/freedesktop/GeoClue2/Location/" + std::to_string(index);
        service_.setProperty(path, kLocationIface, "Latitude", g_variant_new_double(latitude));
        service_.setProperty(path, kLocationIface, "Longitude", g_variant_new_double(longitude));
        service_.setProperty(path, kLocationIface, "Accuracy", g_variant_new_double(25));
        service_.setProperty(
            path, kLocationIface, "Timestamp", g_variant_new("(tt)", guint64{1'800'000'000}, guint64{250'000}));
        service_.setProperty(kClientPath, kClientIface, "Location", g_variant_new_object_path(path.c_str()));
        if (announce) {
            service_.emitSignal(kClientPath, kClientIface, "LocationUpdated", g_variant_new("(oo)", "/", path.c_str()));
        }
    }

private:
    testsupport::DBusStandIn service_;
};

class GeoClueProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus_ = testsupport::DBusStandIn::sessionBusAddress();
        if (bus_.empty()) {
            GTEST_SKIP() << "needs the private session bus";
        }
    }

    std::unique_ptr<GeoClueLocationProvider> makeProvider(
        std::vector<LocationAuthorizationStatus>& statuses, std::vector<platform::Location>& updates)
    {
        auto provider = std::make_unique<GeoClueLocationProvider>(bus_, "com.vastel.ozt.Tests");
        provider->setHandlers({
            .authorizationChanged = [&statuses](LocationAuthorizationStatus status) { statuses.push_back(status); },
            .locationsUpdated =
                [&updates](const std::vector<platform::Location>& locations) {
                    updates.insert(updates.end(), locations.begin(), locations.end());
                },
        });
        return provider;
    }

    std::string bus_;
};

} // namespace

TEST_F(GeoClueProviderTest, NoLocationBeforeAClientRunsThenTheServicesLocation)
{
    GeoClueStandIn geoclue(true);
    geoclue.publish(1, 48.8566, 2.3522, false);
    ASSERT_TRUE(geoclue.start());
    std::vector<LocationAuthorizationStatus> statuses;
    std::vector<platform::Location> updates;
    auto provider = makeProvider(statuses, updates);
    EXPECT_EQ(provider->authorizationStatus(), LocationAuthorizationStatus::notDetermined);
    EXPECT_FALSE(provider->lastLocation());

    provider->requestWhenInUseAuthorization();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !statuses.empty() && provider->lastLocation(); }));
    EXPECT_EQ(statuses, std::vector{LocationAuthorizationStatus::authorizedWhenInUse});
    EXPECT_EQ(provider->authorizationStatus(), LocationAuthorizationStatus::authorizedWhenInUse);
    auto location = *provider->lastLocation();
    EXPECT_DOUBLE_EQ(location.coordinate.latitude, 48.8566);
    EXPECT_DOUBLE_EQ(location.coordinate.longitude, 2.3522);
    EXPECT_DOUBLE_EQ(location.horizontalAccuracy, 25);
    EXPECT_EQ(location.timestamp,
        std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000) + std::chrono::milliseconds(250)));
    EXPECT_TRUE(updates.empty()) << "no updates were started";

    // A new location announced by the service reaches a started update.
    provider->startUpdatingLocation();
    geoclue.publish(2, -33.8688, 151.2093, true);
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return !updates.empty() && updates.back().coordinate.latitude == -33.8688; }));
    EXPECT_DOUBLE_EQ(provider->lastLocation()->coordinate.longitude, 151.2093);
}

TEST_F(GeoClueProviderTest, RefusalAndAbsentServiceAreDenied)
{
    for (bool serviceRuns : {true, false}) {
        SCOPED_TRACE(serviceRuns ? "refused start" : "no GeoClue");
        std::optional<GeoClueStandIn> geoclue;
        if (serviceRuns) {
            geoclue.emplace(false);
            geoclue->publish(1, 1, 2, false);
            ASSERT_TRUE(geoclue->start());
        }
        std::vector<LocationAuthorizationStatus> statuses;
        std::vector<platform::Location> updates;
        auto provider = makeProvider(statuses, updates);
        provider->requestWhenInUseAuthorization();
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !statuses.empty(); }));
        EXPECT_EQ(statuses, std::vector{LocationAuthorizationStatus::denied});
        EXPECT_EQ(provider->authorizationStatus(), LocationAuthorizationStatus::denied);
        EXPECT_FALSE(provider->lastLocation());
        // Only a missing service turns location services off.
        EXPECT_EQ(provider->locationServicesEnabled(), serviceRuns);
    }
}

TEST_F(GeoClueProviderTest, AStartedUpdateLearnsOfARefusal)
{
    GeoClueStandIn geoclue(false);
    ASSERT_TRUE(geoclue.start());
    std::vector<LocationAuthorizationStatus> statuses;
    std::vector<platform::Location> updates;
    auto provider = makeProvider(statuses, updates);
    std::vector<platform::LocationError> failures;
    provider->setHandlers({
        .authorizationChanged = [&statuses](LocationAuthorizationStatus status) { statuses.push_back(status); },
        .failed = [&failures](const platform::LocationError& error) { failures.push_back(error); },
    });
    EXPECT_TRUE(provider->locationServicesEnabled()) << "unknown until the service answers";
    provider->startUpdatingLocation();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures.front().domain, platform::LocationError::serviceDomain);
    EXPECT_EQ(failures.front().code, platform::LocationError::denied);
    EXPECT_EQ(statuses, std::vector{LocationAuthorizationStatus::denied});
}
