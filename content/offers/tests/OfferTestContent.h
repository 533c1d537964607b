#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/contentdata/ContentData.h"
#include "content/dataservices/Store.h"
#include "content/offers/OfferProviderManager.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

namespace offertest {

using namespace vitrane::core;

inline Product product(std::string classCode, std::string subClassCode, std::string name = "Phone")
{
    return Product{std::move(name), "MPN1", std::move(classCode), std::move(subClassCode), "PPN"};
}

inline OfferPlan plan(
    std::string offerId, double price, std::int64_t order = 0, std::string groupName = "", std::int64_t groupOrder = 0)
{
    OfferPlan made;
    made.displayPrice = "$" + offerId;
    made.offerId = std::move(offerId);
    made.price = price;
    made.order = order;
    made.groupName = std::move(groupName);
    made.groupOrder = groupOrder;
    return made;
}

inline Offer offer(std::optional<std::string> tradeInId, std::optional<std::string> capacity,
    std::vector<OfferPlan> inFull, std::vector<OfferPlan> monthly = {})
{
    Offer made;
    made.tradeInId = std::move(tradeInId);
    made.capacity = std::move(capacity);
    made.payInFullPlans = std::move(inFull);
    made.payMonthlyPlans = std::move(monthly);
    return made;
}

inline OffersDictionary offers(std::string code, Offer noTradeIn, std::vector<Offer> withTradeIn = {})
{
    OffersDictionary made;
    made.customParameterCode = std::move(code);
    made.offerWithNoTradeIn = std::move(noTradeIn);
    made.offersWithTradeIn = std::move(withTradeIn);
    return made;
}

// Content whose entries are keyed by the given texts (the offer markers among them).
inline ContentData contentWithKeys(const std::vector<std::string>& keys)
{
    ContentDataDictionary root;
    root.identifier = "root";
    root.entries.emplace();
    for (const auto& key : keys)
        root.entries->emplace_back("public.plain-text", key, key, std::optional<std::string>("x"), "", false);
    ContentData content;
    content.loadData({root});
    return content;
}

// The hero "PH.X1" in four capacities, another product, trade-ins T1 (two offers, one without
// capacity), a default trade-in lookup and devices; plans shown where their markers are.
inline ContentData phoneContent()
{
    auto content = contentWithKeys({"card.$$F128$$", "$$M128$$", "$$T1F$$", "$$T1F64$$", "$$T1M$$", "$$F256$$"});
    content.offerLookups = std::vector<OfferLookup>{{"PH", "X1", "1T", "1TB"}, {"PH", "X1", "128", "128GB"},
        {"PH", "X1", "256", "256gb"}, {"PH", "X1", "128b", "128GB"}, {"OT", "Y", "9", "64GB"}};
    content.offers = std::vector<OffersDictionary>{
        offers("PH.X1.128", offer(std::nullopt, std::nullopt, {plan("F128", 900, 2)}, {plan("M128", 40, 1)}),
            {offer("T1", std::nullopt, {plan("T1F", 800)}, {plan("T1M", 30)}),
                offer("T1", "64GB", {plan("T1F64", 700)}), offer("D", "128GB", {plan("DF", 500)}, {plan("DM", 20)})}),
        offers("PH.X1.256", offer(std::nullopt, std::nullopt, {plan("F256", 900)}, {plan("M256", 45)})),
        offers("OT.Y.9", offer(std::nullopt, std::nullopt, {plan("O", 1)}))};
    content.defaultTradeInLookup = std::vector<TradeInLookup>{{"OT", "Y", "Z"}, {"PH", "X1", "D"}};
    return content;
}

// A package read from a folder of its own, whose current locale's content is the given one.
class OfferPackage {
public:
    explicit OfferPackage(const std::optional<ContentData>& content, std::vector<Product> heroes = {})
    {
        auto writer = Package::make();
        if (content) {
            writer->contentDataForAllLocales()["en_US"] = std::make_shared<ContentData>(*content);
        }
        EXPECT_FALSE(writer->writeContentData(folder_.path(), false));
        package_ = Package::make();
        package_->url = folder_.path();
        Store store = Store::defaultStore();
        store.supportedLocales = {"en_US"};
        store.defaultLocale = "en_US";
        package_->setStore(std::move(store));
        package_->setHeroProducts(std::move(heroes));
        testsupport::drainMainLoop();
    }
    ~OfferPackage()
    {
        OfferProviderManager::removeManagers(*package_);
        testsupport::drainMainLoop();
    }
    OfferPackage(const OfferPackage&) = delete;
    OfferPackage& operator=(const OfferPackage&) = delete;

    const std::shared_ptr<Package>& package() const { return package_; }
    std::shared_ptr<PackageContentProvider> provider() const { return PackageContentProvider::make(package_); }
    std::shared_ptr<OfferProviderManager> manager() const { return OfferProviderManager::shared(provider()); }

private:
    testsupport::TempFolder folder_{"offers"};
    std::shared_ptr<Package> package_;
};

inline std::vector<std::string> offerIds(const std::vector<OfferPlan>& plans)
{
    std::vector<std::string> ids;
    for (const auto& plan : plans)
        ids.push_back(plan.offerId);
    return ids;
}

} // namespace offertest
