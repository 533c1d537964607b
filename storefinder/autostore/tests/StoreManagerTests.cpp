#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <cmath>

#include "platform/location/FixedLocationProvider.h"
#include "storefinder/autostore/DistanceFormatter.h"
#include "storefinder/autostore/StoreImage.h"
#include "storefinder/autostore/StoreManager.h"
#include "testsupport/MainLoop.h"

using platform::Coordinate;
using platform::FixedLocationProvider;
using platform::Location;
using platform::LocationAuthorizationStatus;
using vendrel::autostore::Store;
using vendrel::autostore::StoreManager;
using vendrel::autostore::StoreSearchConfiguration;

namespace {

constexpr Coordinate kDevice{10, 20};

// The latitude due north of the device at this many feet.
double northAt(double feet)
{
    return kDevice.latitude + feet * 0.3048 / platform::earthMeanRadiusMetres * 180 / M_PI;
}

std::shared_ptr<const Store> candidate(
    const std::string& name, double feet, std::optional<std::string> number = {}, std::optional<std::string> image = {})
{
    return std::make_shared<Store>(name, northAt(feet), kDevice.longitude, std::move(number), std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, std::move(image));
}

std::vector<std::string> names(const std::optional<std::vector<Store>>& stores)
{
    std::vector<std::string> result;
    for (const auto& store : stores.value_or(std::vector<Store>{})) {
        result.push_back(store.storeName());
    }
    return result;
}

// The process's default ICU locale for one test.
class ScopedIcuLocale {
public:
    explicit ScopedIcuLocale(const char* name)
        : previous_(icu::Locale::getDefault())
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~ScopedIcuLocale()
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous_, status);
    }

private:
    icu::Locale previous_;
};

class StoreManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<StoreManager> manager(StoreSearchConfiguration::Candidates stores, std::int64_t radius)
    {
        auto made = StoreManager::make(StoreSearchConfiguration(std::move(stores), radius), provider);
        testsupport::drainMainLoop(); // the authorisation answer
        return made;
    }

    // Runs a search on the main thread and returns what it printed.
    std::string searchPrinting(StoreManager& storeManager)
    {
        testing::internal::CaptureStdout();
        storeManager.searchStores();
        return testing::internal::GetCapturedStdout();
    }

    ScopedIcuLocale locale{"en_US"};
    std::shared_ptr<FixedLocationProvider> provider
        = std::make_shared<FixedLocationProvider>(Location{kDevice, 5, std::chrono::system_clock::now()});
};

const char* const kNothingInside
    = "closestStore is nil...\n...and storeResponse.otherStoresWithinRadius is nil or empty\n";

} // namespace

TEST_F(StoreManagerTest, FirstInsideIsClosestOthersSortedByDistance)
{
    struct Row {
        std::vector<std::pair<const char*, double>> candidates;
        const char* closest;
        std::vector<std::string> others;
    };
    for (const Row& row : {
             Row{{{"A", 200}, {"B", 100}}, "A", {"B"}},
             Row{{{"A", 100}, {"C", 400}, {"B", 300}}, "A", {"B", "C"}},
             Row{{{"far", 900}, {"A", 100}, {"C", 400}, {"B", 300}, {"D", 350}}, "A", {"B", "D", "C"}},
         }) {
        StoreSearchConfiguration::Candidates stores;
        for (const auto& [name, feet] : row.candidates) {
            stores.push_back(candidate(name, feet));
        }
        auto storeManager = manager(stores, 500);
        EXPECT_EQ(searchPrinting(*storeManager), "");
        const auto& response = storeManager->storeResponse.get();
        ASSERT_TRUE(response && response->closestStore);
        EXPECT_EQ(response->closestStore->storeName(), row.closest);
        EXPECT_EQ(names(response->otherStoresWithinRadius), row.others);
    }
}

TEST_F(StoreManagerTest, DistancesAreFormattedForTheLocale)
{
    auto storeManager = manager({candidate("A", 200), candidate("B", 100)}, 500);
    storeManager->searchStores();
    EXPECT_EQ(storeManager->storeResponse.get()->closestStore->distanceFromCurrentLocation(), "200 ft");
    EXPECT_EQ(
        storeManager->storeResponse.get()->otherStoresWithinRadius->front().distanceFromCurrentLocation(), "100 ft");

    struct Row {
        const char* locale;
        double feet;
        const char* unit;
    };
    for (const Row& row : {
             Row{"en_US", 300, " ft"},
             Row{"en_US", 5 * 5280, " mi"},
             Row{"de_DE", 300, " m"},
             Row{"de_DE", 5 * 5280, " km"},
         }) {
        auto text = vendrel::autostore::formattedDistance(row.feet, row.locale);
        EXPECT_TRUE(text.ends_with(row.unit)) << row.locale << " " << row.feet << ": " << text;
    }
    ScopedIcuLocale german("de_DE");
    auto metric = manager({candidate("A", 300)}, 500);
    metric->searchStores();
    EXPECT_TRUE(metric->storeResponse.get()->closestStore->distanceFromCurrentLocation()->ends_with(" m"));
}

TEST_F(StoreManagerTest, AtTheRadiusIsOutside)
{
    // Only a distance of zero is exact in floating point: a store at the
    // device's own place lies at a radius of 0 and is outside it.
    auto here = std::make_shared<Store>("here", kDevice.latitude, kDevice.longitude);
    auto atZero = manager({here}, 0);
    EXPECT_EQ(searchPrinting(*atZero), kNothingInside);
    EXPECT_FALSE(atZero->storeResponse.get()->closestStore);

    auto storeManager = manager({candidate("outside", 500.001), here, candidate("A", 499.999)}, 500);
    storeManager->searchStores();
    EXPECT_EQ(storeManager->storeResponse.get()->closestStore->storeName(), "here");
    EXPECT_EQ(names(storeManager->storeResponse.get()->otherStoresWithinRadius), std::vector<std::string>{"A"});
    auto single = manager({candidate("A", 499)}, 500);
    single->searchStores();
    EXPECT_FALSE(single->storeResponse.get()->otherStoresWithinRadius) << "one inside: no list at all";
}

TEST_F(StoreManagerTest, EmptyResponsesAndTheirLines)
{
    struct Row {
        StoreSearchConfiguration::Candidates stores;
        std::int64_t radius;
        std::optional<Location> location;
        std::string printed;
    };
    const Location invalid{{91, 0}, 5, {}};
    for (const Row& row : {
             Row{{candidate("A", 0)}, 0, Location{kDevice, 5, {}}, kNothingInside},
             Row{{}, 500, Location{kDevice, 5, {}}, kNothingInside},
             Row{{candidate("A", 10)}, 500, std::nullopt, "device location unknown\n"},
             Row{{candidate("A", 10)}, 500, invalid, "device location invalid\n"},
         }) {
        provider->setLocation(row.location);
        auto storeManager = manager(row.stores, row.radius);
        EXPECT_EQ(searchPrinting(*storeManager), row.printed);
        EXPECT_EQ(storeManager->storeResponse.get(), vendrel::autostore::StoreSearchResponse{});
    }
}

TEST_F(StoreManagerTest, ResultsAreNewRecordsWithTheImageRule)
{
    auto storeManager = manager(
        {candidate("A", 10, "R1", "https://candidate/own.png"), candidate("B", 20, std::nullopt, "https://b/own.png")},
        500);
    storeManager->searchStores();
    auto first = *storeManager->storeResponse.get();
    EXPECT_EQ(first.closestStore->storeImageURLString(), vendrel::autostore::storeImageURLString("R1"));
    EXPECT_FALSE(first.otherStoresWithinRadius->front().storeImageURLString());
    storeManager->searchStores();
    EXPECT_NE(*storeManager->storeResponse.get(), first) << "every search makes new ids";
}

TEST_F(StoreManagerTest, PromoteTakesTheFirstFurtherStore)
{
    auto storeManager = manager({}, 500);
    Store a("A", 0, 0);
    storeManager->storeResponse = vendrel::autostore::StoreSearchResponse{std::vector<Store>{a}, std::nullopt};
    storeManager->promoteClosestStore();
    EXPECT_EQ(storeManager->storeResponse.get()->closestStore, a);
    ASSERT_TRUE(storeManager->storeResponse.get()->otherStoresWithinRadius);
    EXPECT_TRUE(storeManager->storeResponse.get()->otherStoresWithinRadius->empty()) << "empty, not absent";
    storeManager->storeResponse = std::nullopt;
    testing::internal::CaptureStdout();
    storeManager->promoteClosestStore();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kNothingInside);
}

TEST_F(StoreManagerTest, FindStoresPublishesOnMainAndTheLaterSearchWins)
{
    auto storeManager = manager({candidate("first", 10)}, 500);
    auto earlier = storeManager->findStores();
    storeManager->configuration = StoreSearchConfiguration({candidate("second", 10)}, 500);
    auto later = storeManager->findStores();
    bool published = false;
    later.onComplete(foundation::Dispatch::immediate, [&](const StoreManager::Response& response) {
        // Completes after its publication, on the main thread.
        published = platform::DispatchQueue::isMainThread() && storeManager->storeResponse.get() == response;
    });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return earlier.isCompleted() && later.isCompleted(); }));
    EXPECT_TRUE(published);
    EXPECT_EQ((*earlier.peek())->closestStore->storeName(), "first");
    EXPECT_EQ((*later.peek())->closestStore->storeName(), "second");
    EXPECT_EQ(storeManager->storeResponse.get()->closestStore->storeName(), "second");
}

TEST_F(StoreManagerTest, AuthorisationAndLocationCallbacksPrint)
{
    struct Row {
        LocationAuthorizationStatus answer;
        const char* printed;
    };
    for (const Row& row : {
             Row{LocationAuthorizationStatus::authorizedWhenInUse,
                 "status is authorized\nlocationManager(_:didChangeAuthorization:) 4\n"},
             Row{LocationAuthorizationStatus::denied, "default status\nlocationManager(_:didChangeAuthorization:) 2\n"},
         }) {
        auto fixed = std::make_shared<FixedLocationProvider>(std::nullopt, row.answer);
        testing::internal::CaptureStdout();
        auto storeManager = StoreManager::make(StoreSearchConfiguration({}, 10), fixed);
        testsupport::drainMainLoop();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
        EXPECT_EQ(fixed->authorizationStatus(), row.answer) << "asked at creation";
    }

    auto storeManager = manager({}, 10);
    testing::internal::CaptureStdout();
    Location location{{1.5, -2}, 10, std::chrono::system_clock::time_point(std::chrono::seconds(86400))};
    provider->setLocation(location); // not updating yet: not delivered
    provider->startUpdatingLocation();
    testsupport::drainMainLoop();
    storeManager->locationManagerDidUpdateLocations({});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "locationManager(_:didUpdateLocations:) " + location.description() + "\n");
}
