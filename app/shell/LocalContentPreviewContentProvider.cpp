#include "app/shell/LocalContentPreviewContentProvider.h"

#include <utility>

#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/Primitives.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::app {

using core::ContentDataEntry;

namespace {

// Written and read on the main thread only (the notification is received on the main queue).
std::map<std::string, ContentDataEntry>& previewTable()
{
    static std::map<std::string, ContentDataEntry> table;
    return table;
}

ContentDataEntry previewCopy(const ContentDataEntry& from, std::optional<std::string> value)
{
    return ContentDataEntry(from.type, from.title, from.identifier, std::move(value),
        std::string(LocalContentPreviewContentProvider::previewSource), false);
}

} // namespace

LocalContentPreviewContentProvider::LocalContentPreviewContentProvider(Key key, std::shared_ptr<core::Package> package,
    std::optional<std::string> bindingIdentifier, std::optional<std::string> productIdentifier,
    std::shared_ptr<core::NetworkRequestManager> network, std::optional<std::string> qrCodeUrl)
    : PackageContentProvider(key, std::move(package), std::move(bindingIdentifier), std::move(productIdentifier),
        std::move(network), std::move(qrCodeUrl))
{
}

LocalContentPreviewContentProvider::~LocalContentPreviewContentProvider() = default;

std::shared_ptr<LocalContentPreviewContentProvider> LocalContentPreviewContentProvider::make(
    std::shared_ptr<core::Package> package, std::optional<std::string> bindingIdentifier,
    std::optional<std::string> productIdentifier, std::shared_ptr<core::NetworkRequestManager> network,
    std::optional<std::string> qrCodeUrl)
{
    auto provider = PackageContentProvider::make<LocalContentPreviewContentProvider>(std::move(package),
        std::move(bindingIdentifier), std::move(productIdentifier), std::move(network), std::move(qrCodeUrl));
    provider->subscribe();
    return provider;
}

void LocalContentPreviewContentProvider::subscribe()
{
    cancellables_.push_back(
        platform::NotificationCenter::defaultCenter().observe(std::string(addTemporaryPreviewItemNotification), {},
            platform::DispatchQueue::main(), [](const platform::Notification& notification) {
                const auto* entry = notification.object.get<ContentDataEntry>();
                if (!entry)
                    return;
                auto& table = previewTable();
                const auto found = table.find(entry->identifier);
                const std::optional<std::string> held = found == table.end() ? std::nullopt : found->second.value;
                if (held == entry->value)
                    return;
                table.insert_or_assign(entry->identifier, *entry);
                platform::NotificationCenter::defaultCenter().post(
                    std::string(core::Package::contentRefreshedNotification));
            }));

    // Nested text collections show their items through providers of this kind too.
    const std::weak_ptr<const PackageContentProvider> weak = weak_from_this();
    setTextCollectionBuilder([weak](const std::shared_ptr<ui::ViewData>& viewData, const std::string& identifier) {
        const auto self = weak.lock();
        if (!self)
            return platform::ui::View(platform::ui::EmptyView());
        const auto item = make(self->package(), identifier, std::nullopt, self->network(), self->qrCodeUrl());
        return ui::compositeView(viewData, item->contentProvider());
    });
}

std::map<std::string, ContentDataEntry> LocalContentPreviewContentProvider::temporaryPreviewItems()
{
    return previewTable();
}

void LocalContentPreviewContentProvider::clearTemporaryPreviewItems()
{
    previewTable().clear();
}

void LocalContentPreviewContentProvider::removeTemporaryPreviewItem(const std::string& identifier)
{
    previewTable().erase(identifier);
}

std::shared_ptr<core::PackageContentProvider> LocalContentPreviewContentProvider::configuredProvider(
    const std::shared_ptr<core::PackageContentProvider>&, const Configuration& configuration) const
{
    auto scoped = make(package(), configuration.itemIdentifier ? configuration.itemIdentifier : bindingIdentifier(),
        configuration.productIdentifier ? configuration.productIdentifier : productIdentifier(), network(),
        qrCodeUrl());
    scoped->setContentConfiguration(mergedConfiguration(configuration));
    return scoped;
}

std::string LocalContentPreviewContentProvider::text(
    std::string_view identifier, const ui::ViewData& viewData, const ui::StateProperties& stateProperties) const
{
    const std::string key
        = bindingIdentifier() ? core::rebasedIdentifier(identifier, *bindingIdentifier()) : std::string(identifier);
    const auto& table = previewTable();
    if (const auto found = table.find(key); found != table.end() && found->second.value)
        return *found->second.value;
    return PackageContentProvider::text(identifier, viewData, stateProperties);
}

std::optional<ContentDataEntry> LocalContentPreviewContentProvider::previewMerged(const ContentDataEntry& entry)
{
    const auto& table = previewTable();
    if (!entry.collection || !table.contains(entry.identifier))
        return std::nullopt;
    auto merged = previewCopy(entry, entry.value);
    merged.collection.emplace();
    for (const auto& item : *entry.collection) {
        if (!item.collectionItemEntries)
            continue;
        auto mergedItem = previewCopy(item, item.value);
        if (!item.collectionItemEntries->empty()) {
            mergedItem.collectionItemEntries.emplace();
            for (const auto& sub : *item.collectionItemEntries) {
                if (const auto preview = table.find(sub.identifier); preview != table.end())
                    mergedItem.collectionItemEntries->push_back(previewCopy(sub, preview->second.value));
            }
        }
        merged.collection->push_back(std::move(mergedItem));
    }
    return merged;
}

std::optional<ContentDataEntry> LocalContentPreviewContentProvider::mergedPackageEntry(
    std::string_view identifier) const
{
    const auto content = package() ? package()->currentContentData() : nullptr;
    if (!content)
        return std::nullopt;
    const auto found = content->entriesByID.find(std::string(identifier));
    if (found == content->entriesByID.end())
        return std::nullopt;
    return previewMerged(found->second);
}

std::optional<ContentDataEntry> LocalContentPreviewContentProvider::contentEntry(std::string_view identifier) const
{
    if (auto merged = mergedPackageEntry(identifier))
        return merged;
    return PackageContentProvider::contentEntry(identifier);
}

std::optional<ContentDataEntry> LocalContentPreviewContentProvider::resolveEntry(std::string_view identifier,
    const ui::ViewData& viewData, const ui::StateProperties& stateProperties, bool lenient, bool isFallback) const
{
    if (auto merged = mergedPackageEntry(identifier))
        return merged;
    return PackageContentProvider::resolveEntry(identifier, viewData, stateProperties, lenient, isFallback);
}

void LocalContentPreviewContentProvider::performContentAction(const ui::ContentAction& action) const
{
    PackageContentProvider::performContentAction(action);
    platform::NotificationCenter::defaultCenter().post(
        std::string(performContentActionNotification), platform::AnyObject::value(action));
}

} // namespace vitrane::app
