#include "content/complex/CollectionPickerManager.h"

#include <functional>
#include <map>
#include <utility>

#include "content/complex/SelectedDeviceSubject.h"
#include "content/contentdata/ContentData.h"
#include "content/customdata/VariableCustomDataAccessor.h"
#include "content/package/Package.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/containers/ViewContextAdapter.h"
#include "viewengine/engine/UserSession.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"

namespace vitrane::core {

namespace {

std::string upperCasedIdentifier(const ui::ViewData& node)
{
    return node.identifier().uuidString();
}

// Runs at once on the main thread; from another thread it hops to the main queue, where views
// read what it changes. Hops keep the order of their posts.
void onMainThread(std::function<void()> work)
{
    if (platform::DispatchQueue::isMainThread())
        work();
    else
        platform::DispatchQueue::main().async(std::move(work));
}

BindingIdentifier namedBinding(const std::optional<std::string>& value, std::string identifier)
{
    return {value.value_or("Unknown"), std::move(identifier)};
}

} // namespace

std::shared_ptr<CollectionPickerManager> CollectionPickerManager::manager(
    std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<ui::ViewData> viewData)
{
    if (!viewData)
        viewData = std::make_shared<ui::ViewData>();
    const auto key = viewData->statePropertyKey();
    if (auto found = table().find(key)) {
        found->setContentProvider(std::move(contentProvider));
        return found;
    }
    auto made = std::make_shared<CollectionPickerManager>(Key(), std::move(contentProvider), std::move(viewData));
    made->subscribe();
    return table().manager(key, [&] { return made; });
}

bool CollectionPickerManager::belongsTo(const Package& package) const
{
    const auto& provider = contentProvider_;
    return provider && provider->package() && provider->package()->identifier() == package.identifier();
}

CollectionPickerManager::CollectionPickerManager(
    Key, std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<ui::ViewData> viewData)
    : viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
    , contentProvider_(contentProvider ? std::move(contentProvider) : PackageContentProvider::make(nullptr))
{
}

void CollectionPickerManager::subscribe()
{
    std::weak_ptr<CollectionPickerManager> weak = weak_from_this();
    cancelable_.push_back(platform::NotificationCenter::defaultCenter().observe(
        std::string(ui::userSessionResetNotification), {}, std::nullopt, [weak](const platform::Notification&) {
            onMainThread([weak] {
                if (const auto manager = weak.lock())
                    manager->resetSelection();
            });
        }));
    cancelable_.push_back(globallySelectedDeviceSubject().sink([weak](const std::optional<std::string>& device) {
        onMainThread([weak, device] {
            if (const auto manager = weak.lock())
                manager->takeSelectedDevice(device);
        });
    }));
}

void CollectionPickerManager::resetSelection()
{
    selectedIdentifier.set({});
    globallySelectedDeviceId_.reset();
}

void CollectionPickerManager::takeSelectedDevice(const std::optional<std::string>& device)
{
    // Published nowhere: views show the device at their next render.
    if (isDevicePicker() && device && !device->empty())
        globallySelectedDeviceId_ = device;
}

CollectionPickerData CollectionPickerManager::customData() const
{
    auto decoded = ui::decodedGeneralData<CollectionPickerData>(*viewData_);
    return decoded ? std::move(*decoded) : CollectionPickerData::defaultValue();
}

const ui::ContentProvider& CollectionPickerManager::contentProvider() const
{
    return *contentProvider_->contentProvider();
}

void CollectionPickerManager::setContentProvider(std::shared_ptr<PackageContentProvider> provider)
{
    if (provider)
        contentProvider_ = std::move(provider);
}

bool CollectionPickerManager::isDevicePicker() const
{
    return resolvedValue(*this, &CollectionPickerData::pickerType) == CollectionPickerType::devicePicker;
}

std::string CollectionPickerManager::selectionName(const ui::ViewContextAdapter& viewContext) const
{
    if (auto name = viewContext.value<std::string>(ui::ViewContextKey::publishedValueName); name && !name->empty())
        return *name;
    return resolvedValue(*this, &CollectionPickerData::selectionProperty);
}

std::string CollectionPickerManager::selectionKey(const ui::ViewContextAdapter& viewContext) const
{
    const auto name = selectionName(viewContext);
    return name.empty() ? std::string() : "CollectionPicker." + name;
}

void CollectionPickerManager::observeSelection(
    const std::shared_ptr<ui::ViewContextAdapter>& viewContext, const std::shared_ptr<ui::CompositeSettings>& settings)
{
    if (!viewContext || !settings)
        return;
    std::weak_ptr<CollectionPickerManager> weak = weak_from_this();
    // The store outlives nothing here: the closure holds the settings weakly as well.
    std::weak_ptr<ui::CompositeSettings> weakSettings = settings;
    settings->publishedValuesManager().subscribe(selectionKey(*viewContext), upperCasedIdentifier(*viewData_),
        [weak, viewContext, weakSettings](const ui::PublishedValueDescriptor&) {
            const auto manager = weak.lock();
            const auto store = weakSettings.lock();
            if (manager && store)
                manager->restoreSelection(viewContext, store);
        });
}

void CollectionPickerManager::restoreSelection(
    const std::shared_ptr<ui::ViewContextAdapter>& viewContext, const std::shared_ptr<ui::CompositeSettings>& settings)
{
    if (!viewContext || !settings)
        return;
    const auto name = selectionName(*viewContext);
    const auto key = selectionKey(*viewContext);
    std::string candidate;
    const auto* published = settings->publishedValuesManager().publishedValue(key);
    if (published && published->value.stringValue()) {
        candidate = *published->value.stringValue();
    } else {
        const auto environment = EnvironmentContentProvider::provider(contentProvider_->package());
        if (const auto entry = environment->customEntry(name))
            candidate = entry->identifier;
    }
    if (!candidate.empty())
        select({std::string(), candidate}, viewContext, settings, false);
}

void CollectionPickerManager::select(const BindingIdentifier& option,
    const std::shared_ptr<ui::ViewContextAdapter>& viewContext, const std::shared_ptr<ui::CompositeSettings>& settings,
    bool publish)
{
    if (option.identifier == selectedIdentifier.get().identifier)
        return;
    selectedIdentifier.set(option);
    if (isDevicePicker())
        globallySelectedDeviceId_ = option.identifier;
    if (publish)
        publishSelection(viewContext, settings);
}

void CollectionPickerManager::publishSelection(
    const std::shared_ptr<ui::ViewContextAdapter>& viewContext, const std::shared_ptr<ui::CompositeSettings>& settings)
{
    if (!viewContext)
        return;
    const auto name = selectionName(*viewContext);
    if (name.empty())
        return;
    const auto& chosen = selectedIdentifier.get().identifier;
    const auto environment = EnvironmentContentProvider::provider(contentProvider_->package());
    environment->setCustomEntry(
        chosen, {}, !isDevicePicker(), EnvironmentContentProvider::ContentType::content, name, true);
    if (!settings)
        return;
    ui::PublishedValueDescriptor descriptor;
    descriptor.destination = ui::PublishDestination::environment;
    descriptor.identifier = selectionKey(*viewContext);
    descriptor.displayName = "Collection Picker Selection";
    descriptor.value = ui::StringPublishedValue{chosen};
    descriptor.sourceViewIdentifier = upperCasedIdentifier(*viewData_);
    const auto face = contentProvider_->contentProvider();
    settings->publishedValuesManager().publish(descriptor, face.get(), true);
}

std::vector<BindingIdentifier> CollectionPickerManager::items() const
{
    const auto identifier = resolvedValue(*this, &CollectionPickerData::collectionIdentifier);
    if (identifier.empty())
        return {};
    std::vector<BindingIdentifier> options;
    if (const auto entry = contentProvider_->resolveEntry(identifier, *viewData_, {}, true, false)) {
        for (const auto& element : entry->collection.value_or(std::vector<ContentDataEntry>{}))
            options.push_back(namedBinding(element.value, element.identifier));
        return options;
    }
    const auto& package = contentProvider_->package();
    const auto content = package ? package->contentData(package->currentLocale()) : nullptr;
    if (!content)
        return {};
    for (const auto& dictionary : content->contentDataDictionaries) {
        const auto found = dictionary.dictionary(identifier);
        if (!found)
            continue;
        for (const auto& sub : found->dictionaries.value_or(std::vector<ContentDataDictionary>{}))
            options.push_back(namedBinding(sub.value, sub.identifier));
        return options;
    }
    return {};
}

std::vector<BindingIdentifier> CollectionPickerManager::sortOrder() const
{
    const auto identifier = resolvedValue(*this, &CollectionPickerData::sortOrderIdentifier);
    if (identifier.empty())
        return {};
    const auto entry = contentProvider_->resolveEntry(identifier, *viewData_, {}, true, false);
    if (!entry || !entry->collection)
        return {};
    std::vector<BindingIdentifier> order;
    for (const auto& element : *entry->collection)
        order.push_back(namedBinding(element.value, element.collectionItemBinding.value_or(element.identifier)));
    return order;
}

CollectionPickerState CollectionPickerManager::state(
    const std::string& option, const ui::ViewContextAdapter& viewContext) const
{
    const auto settings = customData();
    auto condition = viewContext.value<ui::CompositeCondition>(ui::ViewContextKey::disablePickerOptionCondition);
    if (!condition || *condition == ui::CompositeCondition::defaultValue())
        condition = settings.disableOptionCondition;
    if (!(*condition == ui::CompositeCondition::defaultValue())) {
        const auto provider = contentProvider(option);
        if (condition->evaluate(*provider->contentProvider()))
            return CollectionPickerState::disabled;
    }

    const bool devicePicker = isDevicePicker();
    const auto& package = contentProvider_->package();
    if (devicePicker && package && !package->heroProducts().empty()
        && resolvedValue(*this, &CollectionPickerData::disableForCurrentDevice)) {
        const auto& hero = package->heroProducts().front();
        if (option == hero.customClassCode + "." + hero.customSubClassCode)
            return CollectionPickerState::disabled;
    }

    if (devicePicker) {
        return globallySelectedDeviceId_ && *globallySelectedDeviceId_ == option ? CollectionPickerState::selected
                                                                                 : CollectionPickerState::normal;
    }
    return selectedIdentifier.get().identifier == option ? CollectionPickerState::selected
                                                         : CollectionPickerState::normal;
}

std::shared_ptr<PackageContentProvider> CollectionPickerManager::contentProvider(const std::string& option) const
{
    return collectionPickerOptionProvider(
        *contentProvider_, resolvedValue(*this, &CollectionPickerData::pickerType), option);
}

std::shared_ptr<PackageContentProvider> collectionPickerOptionProvider(
    const PackageContentProvider& base, CollectionPickerType type, const std::string& option)
{
    if (type == CollectionPickerType::devicePicker)
        return PackageContentProvider::make(
            base.package(), base.bindingIdentifier(), option, base.network(), base.qrCodeUrl());
    return PackageContentProvider::make(
        base.package(), option, base.productIdentifier(), base.network(), base.qrCodeUrl());
}

} // namespace vitrane::core
