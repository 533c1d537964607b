#include "content/productcomponents/CurrentProductProviderManager.h"

#include <algorithm>
#include <map>
#include <set>

#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/provider/ContentProviderUpdateInfo.h"

namespace vitrane::core {

namespace {

// Managers by their node's state key. Used from the main thread only, where views are built and
// packages close.
// The managers whose current product is being worked out on this thread: a node whose binding names
// its own provider as product provider asks for its product again while resolving that binding,
// and answers none there instead of recursing without end.
std::set<const CurrentProductProviderManager*>& managersAtWork()
{
    thread_local std::set<const CurrentProductProviderManager*> working;
    return working;
}

class WorkGuard {
public:
    explicit WorkGuard(const CurrentProductProviderManager* manager)
        : manager_(manager)
        , entered_(managersAtWork().insert(manager).second)
    {
    }
    ~WorkGuard()
    {
        if (entered_)
            managersAtWork().erase(manager_);
    }
    WorkGuard(const WorkGuard&) = delete;
    WorkGuard& operator=(const WorkGuard&) = delete;
    bool entered() const { return entered_; }

private:
    const CurrentProductProviderManager* manager_;
    bool entered_;
};

std::vector<std::string> splitAtDots(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        parts.push_back(text.substr(start, dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

} // namespace

std::shared_ptr<CurrentProductProviderManager> CurrentProductProviderManager::shared(
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData)
{
    auto node = viewData ? viewData : std::make_shared<ui::ViewData>();
    auto key = node->statePropertyKey();
    if (auto found = table().find(key)) {
        found->contentProvider_ = contentProvider;
        return found;
    }
    auto made = std::make_shared<CurrentProductProviderManager>(Passkey(), contentProvider, std::move(node));
    made->subscribe();
    return table().manager(key, [&] { return made; });
}

bool CurrentProductProviderManager::belongsTo(const Package& package) const
{
    const auto& provider = contentProvider_;
    return provider && provider->package() && provider->package()->identifier() == package.identifier();
}

CurrentProductProviderManager::CurrentProductProviderManager(
    Passkey, std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<ui::ViewData> viewData)
    : contentProvider_(std::move(contentProvider))
    , viewData_(std::move(viewData))
{
}

void CurrentProductProviderManager::subscribe()
{
    const std::weak_ptr<CurrentProductProviderManager> weak = weak_from_this();
    cancellables_.push_back(
        platform::NotificationCenter::defaultCenter().observe(std::string(ui::customContentUpdatedNotification), {},
            std::nullopt, [weak](const platform::Notification& notification) {
                if (const auto manager = weak.lock())
                    manager->handleCustomContentUpdate(notification);
            }));
}

CurrentProductProviderData CurrentProductProviderManager::data() const
{
    return ui::decodedGeneralData<CurrentProductProviderData>(*viewData_)
        .value_or(CurrentProductProviderData::defaultValue());
}

const ui::ContentProvider& CurrentProductProviderManager::face() const
{
    return *std::const_pointer_cast<const PackageContentProvider>(contentProvider_)->contentProvider();
}

std::optional<Product> CurrentProductProviderManager::currentProduct() const
{
    const auto package = contentProvider_ ? contentProvider_->package() : nullptr;
    std::optional<Product> fallback;
    if (package && !package->heroProducts().empty())
        fallback = package->heroProducts().front();
    const auto binding = data().currentProductIdentifier;
    if (binding.empty() || !contentProvider_)
        return fallback;
    const auto bound = contentProvider_->text(binding, *viewData_, {});
    if (bound.empty())
        return fallback;
    const auto parts = splitAtDots(bound);
    Product product;
    product.customClassCode = parts[0];
    product.customSubClassCode = parts.size() > 1 ? parts[1] : std::string();
    product.customPPNCode = parts.size() > 2 ? parts[2] : std::string();
    return product;
}

std::vector<BindingIdentifier> CurrentProductProviderManager::products() const
{
    if (!contentProvider_ || !contentProvider_->package())
        return {};
    const auto identifier = ui::resolvedValue(
        data(), [](const CurrentProductProviderData& d) { return d.productsIdentifier; }, face());
    if (identifier.empty())
        return {};
    const auto content = contentProvider_->package()->currentContentData();
    if (!content)
        return {};
    std::optional<ContentDataDictionary> found;
    for (const auto& dictionary : content->contentDataDictionaries) {
        if ((found = dictionary.dictionary(identifier)))
            break;
    }
    std::vector<BindingIdentifier> products;
    if (!found || !found->dictionaries)
        return products;
    for (const auto& child : *found->dictionaries)
        products.push_back({child.value.value_or("Unknown"), child.identifier});
    return products;
}

std::optional<std::string> CurrentProductProviderManager::currentProductIdentifier() const
{
    const WorkGuard guard(this);
    if (!guard.entered())
        return std::nullopt;
    const auto product = currentProduct();
    if (!product)
        return std::nullopt;
    const auto products = this->products();
    if (products.empty())
        return product->fullCustomPPNCode();
    const auto listed = [&](const std::string& candidate) -> std::optional<std::string> {
        const auto found = std::find_if(products.begin(), products.end(),
            [&](const BindingIdentifier& each) { return each.identifier == candidate; });
        return found == products.end() ? std::nullopt : std::optional<std::string>(found->identifier);
    };
    // Each code that is present adds a candidate; the empty subclass code still adds its dot.
    std::string candidate = product->customClassCode;
    if (!product->customClassCode.empty()) {
        if (auto found = listed(candidate))
            return found;
    }
    candidate += "." + product->customSubClassCode;
    if (!product->customSubClassCode.empty()) {
        if (auto found = listed(candidate))
            return found;
    }
    candidate += "." + product->customPPNCode;
    if (!product->customPPNCode.empty()) {
        if (auto found = listed(candidate))
            return found;
    }
    return std::nullopt;
}

void CurrentProductProviderManager::handleCustomContentUpdate(const platform::Notification& notification) const
{
    const auto* info = ui::contentUpdateInfo(notification);
    if (!info || info->providerIdentifier != ui::ContentProviderUpdateInfo::environmentProviderIdentifier)
        return;
    const auto identifier = data().currentProductIdentifier;
    if (identifier.empty())
        return;
    if (!info->updatedContentPrefix) {
        const auto package = contentProvider_ ? contentProvider_->package() : nullptr;
        const auto environment = EnvironmentContentProvider::provider(package);
        environment->refreshCustomEntries();
        if (!environment->handles(identifier))
            return;
    } else if (!identifier.starts_with(*info->updatedContentPrefix)) {
        return;
    }
    platform::NotificationCenter::defaultCenter().post(
        std::string(ui::contentProviderUpdatedNotification), platform::AnyObject::value(viewData_->statePropertyKey()));
}

} // namespace vitrane::core
