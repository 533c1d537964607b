#include "content/offers/OfferProviderManager.h"

#include <functional>
#include <string_view>

#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/engine/UserSession.h"

namespace vitrane::core {

namespace {

bool sameProduct(const std::optional<Product>& a, const std::optional<Product>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->name == b->name && a->manufacturerPartNumber == b->manufacturerPartNumber
        && a->customClassCode == b->customClassCode && a->customSubClassCode == b->customSubClassCode
        && a->customPPNCode == b->customPPNCode;
}

std::optional<Product> firstProduct(const std::vector<Product>& products)
{
    return products.empty() ? std::nullopt : std::optional<Product>(products.front());
}

} // namespace

std::shared_ptr<OfferProviderManager> OfferProviderManager::shared(
    const std::shared_ptr<PackageContentProvider>& contentProvider)
{
    const auto& package = contentProvider ? contentProvider->package() : nullptr;
    const auto key = package ? package->identifierString() : std::string();
    if (auto found = table().find(key)) {
        found->contentProvider_ = contentProvider;
        return found;
    }
    // Kept by package identifier. Used from the main thread only, where views and content
    // providers are built.
    auto manager
        = table().manager(key, [&] { return std::make_shared<OfferProviderManager>(Passkey(), contentProvider); });
    // The steps that need the manager shared: subscriptions and refreshes hold it weakly.
    manager->subscribe();
    manager->setCurrentHeroProduct(package ? firstProduct(package->heroProducts()) : std::nullopt);
    return manager;
}

bool OfferProviderManager::belongsTo(const Package& package) const
{
    // Kept under its package's identifier, which its provider's package has.
    const auto& provider = contentProvider_;
    return provider && provider->package() && provider->package()->identifier() == package.identifier();
}

OfferProviderManager::OfferProviderManager(Passkey, std::shared_ptr<PackageContentProvider> contentProvider)
    : contentProvider_(std::move(contentProvider))
{
    selectedPaymentType_.set(configuredPaymentType());
}

OfferProviderManager::~OfferProviderManager() = default;

void OfferProviderManager::subscribe()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<OfferProviderManager> weak = weak_from_this();
    const auto main = platform::DispatchQueue::main();
    cancellables_.push_back(center.observe(std::string(Package::heroProductChangedNotification), {}, main,
        [weak](const platform::Notification& notification) {
            const auto manager = weak.lock();
            if (!manager)
                return;
            const auto* products = notification.object.get<std::vector<Product>>();
            manager->setCurrentHeroProduct(products ? firstProduct(*products) : std::nullopt);
        }));
    // Both resets are taken on the main queue too, so every published change happens there.
    cancellables_.push_back(center.observe(
        std::string(Package::contentRefreshedNotification), {}, main, [weak](const platform::Notification&) {
            if (const auto manager = weak.lock()) {
                manager->clearTradeInAndReset();
                manager->refresh();
            }
        }));
    cancellables_.push_back(
        center.observe(std::string(ui::userSessionResetNotification), {}, main, [weak](const platform::Notification&) {
            if (const auto manager = weak.lock())
                manager->clearTradeInAndReset();
        }));
    cancellables_.push_back(center.observe(
        std::string(localeRefreshNotification), {}, std::nullopt, [weak](const platform::Notification&) {
            if (const auto manager = weak.lock())
                manager->refresh();
        }));
}

void OfferProviderManager::clearTradeInAndReset()
{
    setSelectedTradeInIdentifier(std::nullopt);
    setSelectedTradeInCapacity(std::nullopt);
    resetSelections();
}

std::shared_ptr<ContentData> OfferProviderManager::contentData() const
{
    const auto& package = contentProvider_ ? contentProvider_->package() : nullptr;
    std::shared_ptr<ContentData> content = package ? package->contentData(package->currentLocale()) : nullptr;
    return content ? content : std::make_shared<ContentData>();
}

PaymentType OfferProviderManager::configuredPaymentType() const
{
    return contentData()->config.flags.defaultToMonthlyOffers ? PaymentType::payMonthly : PaymentType::payInFull;
}

void OfferProviderManager::setCurrentHeroProduct(std::optional<Product> product)
{
    const bool same = sameProduct(currentHeroProduct_, product);
    currentHeroProduct_ = std::move(product);
    if (!same)
        refresh();
}

std::string OfferProviderManager::heroProductClassCode() const
{
    if (!currentHeroProduct_)
        return ".";
    return currentHeroProduct_->customClassCode + "." + currentHeroProduct_->customSubClassCode;
}

void OfferProviderManager::setSelectedTradeInIdentifier(std::optional<std::string> identifier)
{
    selectedTradeInIdentifier_.set(std::move(identifier));
    updateFilteredOffers();
}

void OfferProviderManager::setSelectedTradeInCapacity(std::optional<std::string> capacity)
{
    selectedTradeInCapacity_.set(std::move(capacity));
    updateFilteredOffers();
}

void OfferProviderManager::setSelectedPaymentType(PaymentType type)
{
    selectedPaymentType_.set(type);
    updateFilteredOffers();
}

void OfferProviderManager::setSelectedCapacity(std::string capacity)
{
    selectedCapacity_.set(std::move(capacity));
    updateFilteredOffers();
}

void OfferProviderManager::refresh()
{
    if (!platform::DispatchQueue::isMainThread()) {
        platform::DispatchQueue::main().async([weak = weak_from_this()] {
            if (const auto manager = weak.lock())
                manager->refresh();
        });
        return;
    }
    updateCurrentDeviceOffers();
    updateFilteredOffers();
}

void OfferProviderManager::resetSelections()
{
    setSelectedPaymentType(configuredPaymentType());
    const auto& options = capacityOptions_.get();
    setSelectedCapacity(options.empty() ? std::string() : options.front());
}

} // namespace vitrane::core
