#include <gtest/gtest.h>

#include <thread>

#include "content/complex/LocaleOverlayModel.h"
#include "content/offers/tests/OfferTestContent.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/engine/UserSession.h"

using namespace offertest;

namespace {

const Product managedHero = product("PH", "X1");

void postNotification(std::string_view name, platform::AnyObject object = {})
{
    platform::NotificationCenter::defaultCenter().post(std::string(name), std::move(object));
    testsupport::drainMainLoop();
}

// How often the manager recomputed the plans of the choice (each run publishes the payment options).
struct UpdateCounter {
    explicit UpdateCounter(const OfferProviderManager& manager)
        : observation(manager.paymentTypeOptions().publisher().sink([this](const auto&) { ++runs; }))
    {
        runs = 0;
    }
    int runs = 0;
    platform::AnyCancellable observation;
};

} // namespace

TEST(OfferProviderManagerTests, HeroNotificationsRecomputeOnlyForAnotherProduct)
{
    OfferPackage world(phoneContent(), {managedHero});
    const auto manager = world.manager();
    UpdateCounter updates(*manager);
    postNotification(Package::heroProductChangedNotification,
        platform::AnyObject::value(std::vector<Product>{managedHero, product("OT", "Y")}));
    EXPECT_EQ(updates.runs, 0);

    // Any one of the five fields makes another product.
    const auto differing = {&Product::name, &Product::manufacturerPartNumber, &Product::customClassCode,
        &Product::customSubClassCode, &Product::customPPNCode};
    for (const auto field : differing) {
        auto changed = managedHero;
        changed.*field += "2";
        postNotification(
            Package::heroProductChangedNotification, platform::AnyObject::value(std::vector<Product>{changed}));
        postNotification(
            Package::heroProductChangedNotification, platform::AnyObject::value(std::vector<Product>{managedHero}));
    }
    EXPECT_EQ(updates.runs, 10);
    EXPECT_EQ(manager->capacityOptions()->size(), 3u);

    // Another type of object clears the hero product, and with it the offers.
    postNotification(Package::heroProductChangedNotification, platform::AnyObject::value(std::string("phone")));
    EXPECT_FALSE(manager->currentHeroProduct());
    EXPECT_TRUE(manager->capacityOptions()->empty());
    EXPECT_FALSE(manager->tradeInSelectionSupported().get());
}

TEST(OfferProviderManagerTests, AResetClearsTheChoicesButKeepsTheOptions)
{
    auto content = phoneContent();
    content.config.flags.defaultToMonthlyOffers = false;
    OfferPackage world(content, {managedHero});
    const auto manager = world.manager();
    EXPECT_EQ(manager->selectedPaymentType().get(), PaymentType::payInFull);
    for (const auto name : {std::string_view(vitrane::ui::userSessionResetNotification),
             std::string_view(Package::contentRefreshedNotification)}) {
        manager->setSelectedTradeInIdentifier("T1");
        manager->setSelectedTradeInCapacity("64GB");
        manager->setSelectedPaymentType(PaymentType::payMonthly);
        manager->setSelectedCapacity("1TB");
        postNotification(name);
        EXPECT_EQ(manager->selectedTradeInIdentifier().get(), std::nullopt) << name;
        EXPECT_EQ(manager->selectedTradeInCapacity().get(), std::nullopt) << name;
        EXPECT_EQ(manager->selectedPaymentType().get(), PaymentType::payInFull) << name;
        EXPECT_EQ(manager->selectedCapacity().get(), "128GB") << name;
        EXPECT_EQ(manager->capacityOptions()->size(), 3u) << name;
    }
}

TEST(OfferProviderManagerTests, AResetWithoutCapacityOptionsSelectsNone)
{
    OfferPackage world(std::nullopt, {managedHero});
    const auto manager = world.manager();
    // Without content data every switch is on: pay monthly.
    EXPECT_EQ(manager->selectedPaymentType().get(), PaymentType::payMonthly);
    manager->setSelectedCapacity("1TB");
    postNotification(vitrane::ui::userSessionResetNotification);
    EXPECT_EQ(manager->selectedCapacity().get(), "");
}

TEST(OfferProviderManagerTests, EveryChoiceRecomputesOnceEvenWhenUnchanged)
{
    OfferPackage world(phoneContent(), {managedHero});
    const auto manager = world.manager();
    manager->setSelectedCapacity("128GB");
    UpdateCounter updates(*manager);
    int announcements = 0;
    const auto watch = manager->objectWillChange().sink([&](auto) { ++announcements; });
    manager->setSelectedCapacity("128GB");
    EXPECT_EQ(updates.runs, 1);
    EXPECT_GT(announcements, 0);
    manager->setSelectedPaymentType(manager->selectedPaymentType().get());
    manager->setSelectedTradeInIdentifier(std::nullopt);
    manager->setSelectedTradeInCapacity(std::nullopt);
    EXPECT_EQ(updates.runs, 4);
}

TEST(OfferProviderManagerTests, ARefreshFromAnotherThreadRunsOnTheMainThread)
{
    OfferPackage world(phoneContent(), {});
    const auto manager = world.manager();
    manager->setCurrentHeroProduct(std::nullopt);
    std::thread([&] {
        platform::NotificationCenter::defaultCenter().post(std::string(LocaleOverlayModel::refreshForLocale));
    }).join();
    EXPECT_FALSE(manager->offersForCurrentDevice()) << "not yet: queued for the main thread";
    testsupport::drainMainLoop();
    EXPECT_TRUE(manager->offersForCurrentDevice());
}

TEST(OfferProviderManagerTests, ProvidersOfOnePackageShareItsManager)
{
    OfferPackage world(phoneContent(), {managedHero});
    const auto first = world.provider();
    const auto second = world.provider();
    const auto manager = OfferProviderManager::shared(first);
    EXPECT_EQ(OfferProviderManager::shared(second), manager);
    EXPECT_EQ(manager->contentProvider(), second);

    OfferPackage other(phoneContent(), {managedHero});
    const auto otherManager = other.manager();
    EXPECT_NE(otherManager, manager);
    manager->setSelectedCapacity("256gb");
    EXPECT_EQ(otherManager->selectedCapacity().get(), "");
    // A hero change of either package reaches both.
    other.package()->setHeroProducts({product("OT", "Y")});
    testsupport::drainMainLoop();
    EXPECT_EQ(manager->heroProductClassCode(), "OT.Y");
    EXPECT_EQ(otherManager->heroProductClassCode(), "OT.Y");
}

TEST(OfferProviderManagerTests, AfterACloseANewManagerStartsAfresh)
{
    OfferPackage world(phoneContent(), {managedHero});
    const auto held = world.manager();
    held->setSelectedTradeInIdentifier("T1");
    world.package()->close();
    testsupport::drainMainLoop();
    const auto fresh = world.manager();
    EXPECT_NE(fresh, held);
    EXPECT_EQ(fresh->selectedTradeInIdentifier().get(), std::nullopt);
    EXPECT_EQ(held->selectedTradeInIdentifier().get(), "T1");
    EXPECT_EQ(world.manager(), fresh);
}

TEST(OfferProviderManagerTests, AReleasedManagerIsNotKeptBySubscriptions)
{
    std::weak_ptr<OfferProviderManager> weak;
    {
        OfferPackage world(phoneContent(), {managedHero});
        weak = world.manager();
    }
    EXPECT_TRUE(weak.expired());
    postNotification(Package::contentRefreshedNotification);
}
