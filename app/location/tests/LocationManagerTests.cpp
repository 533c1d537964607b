#include <gtest/gtest.h>

#include <thread>

#include "app/location/LocationManager.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/location/ScriptedLocationProvider.h"

using platform::LocationAuthorizationStatus;
using platform::LocationError;
using vitrane::app::LocationManager;

namespace {

platform::Location placeAt(double latitude, double longitude)
{
    platform::Location location;
    location.coordinate = {latitude, longitude};
    location.horizontalAccuracy = 50;
    return location;
}

class LocationManagerTest : public ::testing::Test {
protected:
    // Each answer of an update, with whether it came on the main thread.
    struct Answers {
        std::vector<bool> values;
        std::vector<bool> onMain;
        std::function<void(bool)> completion()
        {
            return [this](bool found) {
                values.push_back(found);
                onMain.push_back(platform::DispatchQueue::isMainThread());
            };
        }
    };

    void advance(double seconds)
    {
        clock_.advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
        testsupport::drainMainLoop();
    }

    platform::ManualClock clock_;
    platform::ScopedClock installed_{clock_};
    std::shared_ptr<testsupport::ScriptedLocationProvider> provider_
        = std::make_shared<testsupport::ScriptedLocationProvider>();
    LocationManager manager_{provider_};
};

} // namespace

TEST_F(LocationManagerTest, DeniedOrServicesOffAnswerFalseAtOnceAndStartNothing)
{
    for (bool servicesOff : {false, true}) {
        SCOPED_TRACE(servicesOff ? "services off" : "denied");
        provider_->setServicesEnabled(!servicesOff);
        if (!servicesOff)
            provider_->answerAuthorization(LocationAuthorizationStatus::denied);
        Answers answers;
        manager_.updateLocation(answers.completion());
        EXPECT_EQ(answers.values, std::vector<bool>{false});
        EXPECT_EQ(provider_->requests().starts, 0);
        provider_->setServicesEnabled(true);
        provider_->answerAuthorization(LocationAuthorizationStatus::authorizedAlways);
    }
}

TEST_F(LocationManagerTest, AFixAnswersTrueOnceAndLaterFixesOnlyUpdateTheLocation)
{
    Answers answers;
    manager_.updateLocation(answers.completion());
    EXPECT_TRUE(provider_->isUpdating()) << "not determined goes on";
    // A location not yet known keeps the update waiting.
    provider_->fail({LocationError::serviceDomain, LocationError::locationUnknown, "not yet"});
    advance(3);
    EXPECT_TRUE(answers.values.empty());
    provider_->deliver({placeAt(1, 2), placeAt(48.85, 2.35)});
    EXPECT_EQ(answers.values, std::vector<bool>{true});
    EXPECT_EQ(manager_.currentLocation()->coordinate, (platform::Coordinate{48.85, 2.35}));

    // The time-out was cancelled; later fixes only replace the location.
    advance(20);
    provider_->deliver({placeAt(-33.87, 151.21)});
    EXPECT_EQ(answers.values, std::vector<bool>{true});
    EXPECT_EQ(manager_.currentLocation()->coordinate, (platform::Coordinate{-33.87, 151.21}));
}

TEST_F(LocationManagerTest, NoFixWithinTenSecondsOrAnotherErrorAnswersFalse)
{
    Answers answers;
    manager_.updateLocation(answers.completion());
    advance(9.9);
    EXPECT_TRUE(answers.values.empty());
    advance(0.2);
    EXPECT_EQ(answers.values, std::vector<bool>{false});
    // A fix after the time-out is kept but answers nobody.
    provider_->deliver({placeAt(10, 20)});
    EXPECT_EQ(answers.values, std::vector<bool>{false});
    EXPECT_EQ(manager_.currentLocation()->coordinate, (platform::Coordinate{10, 20}));

    // An error other than "not yet known" ends the next update at once, keeping the location.
    Answers next;
    manager_.updateLocation(next.completion());
    provider_->fail({LocationError::serviceDomain, LocationError::denied, "refused"});
    EXPECT_EQ(next.values, std::vector<bool>{false});
    EXPECT_EQ(manager_.currentLocation()->coordinate, (platform::Coordinate{10, 20}));
    advance(15);
    EXPECT_EQ(next.values, std::vector<bool>{false}) << "the cancelled time-out answers nothing";
}

TEST_F(LocationManagerTest, ASecondCallWhileOneRunsGetsTheRunningOutcome)
{
    Answers first;
    Answers second;
    manager_.updateLocation(first.completion());
    manager_.updateLocation(second.completion());
    EXPECT_EQ(provider_->requests().starts, 1);
    provider_->deliver({placeAt(5, 6)});
    EXPECT_EQ(first.values, std::vector<bool>{true});
    EXPECT_EQ(second.values, std::vector<bool>{true});
}

TEST_F(LocationManagerTest, ACallFromAWorkerCompletesOnTheMainThread)
{
    Answers answers;
    std::thread worker([&] { manager_.updateLocation(answers.completion()); });
    worker.join();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return provider_->isUpdating(); }));
    provider_->deliver({placeAt(5, 6)});
    EXPECT_EQ(answers.values, std::vector<bool>{true});
    EXPECT_EQ(answers.onMain, std::vector<bool>{true});
}

TEST_F(LocationManagerTest, AuthorizationIsAskedOnlyWhileNotDetermined)
{
    manager_.requestAuthorizationIfNeeded();
    EXPECT_EQ(provider_->requests().always, 1);
    EXPECT_EQ(manager_.authorizationStatus.get(), LocationAuthorizationStatus::notDetermined);
    provider_->answerAuthorization(LocationAuthorizationStatus::authorizedWhenInUse);
    EXPECT_EQ(manager_.authorizationStatus.get(), LocationAuthorizationStatus::authorizedWhenInUse);

    provider_->setStatus(LocationAuthorizationStatus::denied);
    manager_.requestAuthorizationIfNeeded();
    EXPECT_EQ(provider_->requests().always, 1);
    EXPECT_EQ(manager_.authorizationStatus.get(), LocationAuthorizationStatus::denied) << "refreshed";
}

// Observers hear every assignment of the status, the unchanged ones too: a view showing it is told
// on each request even when the answer is the one it already shows.
TEST_F(LocationManagerTest, EachRequestPublishesTheStatusAndAsksWhileItIsNotDetermined)
{
    std::vector<LocationAuthorizationStatus> published;
    int announcements = 0;
    auto values = manager_.authorizationStatus.publisher().sink(
        [&](const LocationAuthorizationStatus& status) { published.push_back(status); });
    auto changes = manager_.objectWillChange().sink([&](platform::Void) { ++announcements; });
    published.clear(); // the publisher hands its current value first

    // Not determined: published and asked, once per call, before the user answered.
    manager_.requestAuthorizationIfNeeded();
    manager_.requestAuthorizationIfNeeded();
    EXPECT_EQ(published,
        (std::vector<LocationAuthorizationStatus>{
            LocationAuthorizationStatus::notDetermined, LocationAuthorizationStatus::notDetermined}));
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(provider_->requests().always, 2);
    EXPECT_EQ(provider_->requests().whenInUse, 0);

    // Denied: published again and again, never asked.
    provider_->setStatus(LocationAuthorizationStatus::denied);
    manager_.requestAuthorizationIfNeeded();
    manager_.requestAuthorizationIfNeeded();
    EXPECT_EQ(published.size(), 4u);
    EXPECT_EQ(published[2], LocationAuthorizationStatus::denied);
    EXPECT_EQ(published[3], LocationAuthorizationStatus::denied);
    EXPECT_EQ(announcements, 4);
    EXPECT_EQ(provider_->requests().always, 2);
}
