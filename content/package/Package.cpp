#include "content/package/Package.h"

#include <boost/json/object.hpp>

#include "content/components/Component.h"
#include "content/model/CustomContentProvider.h"
#include "content/model/QuelmProject.h"
#include "content/package/PackageAssets.h"
#include "content/package/PackagePages.h"
#include "content/pages/Page.h"
#include "content/support/AttachmentManager.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/actions/ContentActionStore.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/style/StyleSheetStore.h"

namespace vitrane::core {

namespace {

std::optional<std::filesystem::path> joined(const std::optional<std::filesystem::path>& folder, std::string_view name)
{
    if (!folder)
        return std::nullopt;
    return *folder / name;
}

} // namespace

Package::Package()
    : contentActionStore(std::make_shared<ui::ContentActionStore>())
    , properties_(std::make_unique<boost::json::object>())
{
}

Package::~Package() = default;

std::shared_ptr<Package> Package::make()
{
    auto package = std::make_shared<Package>();
    package->watchSettings();
    return package;
}

void Package::watchSettings()
{
    settingsWatch_ = settings_.publisher().sink([weak = weak_from_this()](const std::shared_ptr<Settings>&) {
        if (const auto package = weak.lock())
            package->checkStoreCountry();
    });
}

void Package::setProperties(boost::json::object properties)
{
    *properties_ = std::move(properties);
}

void Package::setTracker(const std::shared_ptr<ui::EventTracker>& tracker)
{
    tracker_ = tracker;
    ui::AnalyticsStub::shared().setTracker(tracker);
}

void Package::assignStatus(Status status)
{
    const auto old = status_.get();
    status_ = status;
    statusDidChange(old);
}

void Package::statusDidChange(Status old)
{
    if (old == Status::local && status() == Status::draft) {
        for (const auto& page : pages_) {
            if (page->status == Page::Status::local)
                page->status = Page::Status::draft;
        }
        for (const auto& component : allComponents()) {
            if (component->status == Component::Status::local)
                component->status = Component::Status::draft;
        }
    }
    pendingPackageStatus = status();
}

void Package::setStore(Store store)
{
    store_ = std::move(store);
    storeDidChange();
}

void Package::storeDidChange()
{
    currentLocale_ = store().defaultLocale;
    dataInspectorFilter()->setFilteredCountries(store().country);
}

void Package::setHeroProducts(std::vector<Product> products)
{
    auto old = heroProducts_.get();
    heroProducts_ = std::move(products);
    heroProductsDidChange(old);
}

void Package::heroProductsDidChange(const std::vector<Product>& old)
{
    if (old == heroProducts())
        return;
    platform::NotificationCenter::defaultCenter().post(
        std::string(heroProductChangedNotification), platform::AnyObject::value(heroProducts()));
}

std::optional<std::filesystem::path> Package::assetsURL() const
{
    return joined(url, manifest.assetsDirectoryName());
}

std::optional<std::filesystem::path> Package::dataURL() const
{
    return joined(url, PackageFileNames::data);
}

std::optional<std::filesystem::path> Package::queryURL() const
{
    return joined(url, PackageFileNames::query);
}

void Package::loadWebsites(const std::filesystem::path& packageFolder)
{
    if (auto listed = listWebsites(packageFolder / manifest.packageWebsitesName()))
        websites = std::move(*listed);
}

foundation::Future<Package::Failure> Package::writeAttachments(const std::filesystem::path& packageFolder) const
{
    const auto& attachments = settings()->attachments();
    if (!attachments)
        return foundation::Future<Failure>::withValue(std::nullopt);
    return attachments->copyAttachments(packageFolder / PackageFileNames::attachments)
        .map([](const AttachmentManager::Copied& copied) -> Failure {
            if (copied.isFailure())
                return foundation::AnyError(copied.error());
            return std::nullopt;
        });
}

void Package::addPages(const std::vector<std::shared_ptr<Page>>& pages)
{
    core::addPages(pages_, pageIdentifiers, pages);
}

std::shared_ptr<Page> Package::page(const foundation::UUID& identifier) const
{
    return findPage(pages_, identifier);
}

std::shared_ptr<Component> Package::component(const foundation::UUID& identifier) const
{
    return findComponent(allComponents(), identifier);
}

std::vector<std::shared_ptr<Component>> Package::allComponents() const
{
    return core::allComponents(pages_);
}

void Package::forEachViewData(const std::function<void(ui::ViewData&)>& visit) const
{
    core::forEachViewData(pages_, allComponents(), visit);
}

PackageContentData::Location Package::contentLocation() const
{
    return {url, identifierString()};
}

void Package::loadContentData(const std::optional<std::string>& localeID)
{
    content_.loadContentData(contentLocation(), localeID);
}

std::shared_ptr<ContentData> Package::contentData(const std::string& localeID)
{
    auto content = content_.contentData(contentLocation(), localeID);
    if (content_.hasUnreadLocales() && !remainingLocalesQueued_)
        queueRemainingLocales();
    return content;
}

void Package::queueRemainingLocales()
{
    // Only the main thread may hand the package to the main loop; elsewhere the locales are read
    // when something asks for every locale.
    auto weak = weak_from_this();
    if (weak.expired() || !platform::DispatchQueue::isMainThread())
        return;
    remainingLocalesQueued_ = true;
    // Below the toolkit's drawing, so the frames already due are drawn first.
    platform::runOnMainWhenIdle(platform::weakTask(std::move(weak), [](Package& self) {
        self.remainingLocalesQueued_ = false;
        self.content_.readRemainingLocales();
    }));
}

Package::Failure Package::writeContentData(const std::filesystem::path& folder, bool combinedContentFile)
{
    return content_.writeContentData(contentLocation(), folder, combinedContentFile);
}

void Package::applyLocallySourcedData(std::vector<ContentDataDictionary> dictionaries)
{
    content_.applyLocallySourcedData(std::move(dictionaries));
}

void Package::addCustomContentProvider(
    const std::shared_ptr<CustomContentProvider>& provider, const std::shared_ptr<ui::ViewData>& viewData)
{
    if (!provider)
        return;
    content_.addCustomContentProvider(provider);
    if (!viewData || !provider->hasEntryDescriptors())
        return;
    platform::DispatchQueue::main().async([viewData, identifier = provider->identifier()] {
        viewData->visitDescendants([&](ui::ViewData& node) {
            auto identifiers = node.customContentProviders();
            const auto& inherited = viewData->customContentProviders();
            identifiers.insert(inherited.begin(), inherited.end());
            identifiers.insert(identifier);
            // Views observe the set: announce only a change.
            if (identifiers != node.customContentProviders())
                node.setCustomContentProviders(std::move(identifiers));
        });
    });
}

bool Package::isPreAnnounce() const
{
    return settings()->isPreAnnounce();
}

std::int64_t Package::quelmProjectId() const
{
    const auto& project = settings()->quelmProject();
    return project ? project->id() : 0;
}

std::string Package::quelmProduct() const
{
    return settings()->quelmProduct();
}

std::vector<DeviceType> Package::contentClassFilters() const
{
    return settings()->contentClassFilters();
}

} // namespace vitrane::core
