#include "viewengine/controls/MultiLevelPickerManager.h"

#include <algorithm>
#include <utility>

#include "viewengine/actions/Action.h"
#include "viewengine/controls/PickerSupport.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/properties/Hasher.h"
#include "viewengine/properties/PickerConfiguration.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

namespace {

std::size_t dotSeparatedParts(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '.')) + 1;
}

} // namespace

std::size_t MultiLevelPickerOption::hashValue() const
{
    return hashOf(identifier, tag, subOptions);
}

std::size_t MultiLevelPickerSelection::hashValue() const
{
    return hashOf(primarySelection, secondarySelection);
}

std::shared_ptr<MultiLevelPickerManager> MultiLevelPickerManager::make(std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider, std::shared_ptr<CompositeSettings> settings)
{
    auto manager
        = std::make_shared<MultiLevelPickerManager>(std::move(data), std::move(contentProvider), std::move(settings));
    manager->subscribe();
    return manager;
}

MultiLevelPickerManager::MultiLevelPickerManager(std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider, std::shared_ptr<CompositeSettings> settings)
    : data_(data ? std::move(data) : std::make_shared<ViewData>())
    , settings_(std::move(settings))
    , contentProvider_(std::move(contentProvider))
{
    // The stored choice is the page's already: taking it back publishes nothing and runs no
    // action, so a view built again on every render of its parent repeats nothing.
    const PublishedValueDescriptor* stored
        = settings_ ? settings_->publishedValuesManager().publishedValue(selectionName()) : nullptr;
    const std::string* text = stored ? stored->value.stringValue() : nullptr;
    selection.set(selectionForIdentifier(text ? *text : defaultPrimaryIdentifier()));
}

std::string MultiLevelPickerManager::currentSelectionIdentifier() const
{
    const auto& current = selection.get();
    return current.secondarySelection ? *current.secondarySelection : current.primarySelection;
}

MultiLevelPickerConfiguration MultiLevelPickerManager::configuration() const
{
    return resolvedValue(*this, &ViewData::multiLevelPickerConfiguration);
}

PickerConfiguration MultiLevelPickerManager::pickerConfiguration() const
{
    return resolvedValue(*this, &ViewData::pickerConfiguration);
}

std::string MultiLevelPickerManager::selectionName() const
{
    auto name = pickerConfiguration().selectionName;
    return name.empty() ? "MultiLevelPickerSelection" + data_->identifier().uuidString() : name;
}

MultiLevelPickerSelection MultiLevelPickerManager::selectionForIdentifier(const std::string& identifier) const
{
    MultiLevelPickerSelection candidate;
    for (const auto& option : allOptions()) {
        if (option.identifier == identifier && !option.hasSubOptions()) {
            candidate.primarySelection = identifier;
            return candidate;
        }
        if (!option.subOptions)
            continue;
        const auto& subOptions = *option.subOptions;
        if (std::any_of(subOptions.begin(), subOptions.end(),
                [&](const MultiLevelPickerOption& sub) { return sub.identifier == identifier; }))
            candidate = {option.identifier, identifier};
    }
    return candidate;
}

std::vector<MultiLevelPickerOption> MultiLevelPickerManager::allOptions() const
{
    std::vector<MultiLevelPickerOption> options;
    for (const auto& identifier : primaryItemIdentifiers()) {
        MultiLevelPickerOption option{identifier, primaryTag(identifier), std::nullopt};
        if (const auto subItems = subItemIdentifiers(identifier)) {
            option.subOptions.emplace();
            for (const auto& subItem : *subItems)
                option.subOptions->push_back({subItem, secondaryTag(subItem), std::vector<MultiLevelPickerOption>()});
        }
        options.push_back(std::move(option));
    }
    return options;
}

void MultiLevelPickerManager::select(const std::string& primary, const std::optional<std::string>& secondary)
{
    MultiLevelPickerSelection chosen{primary, secondary};
    if (chosen == selection.get())
        return;
    selection.set(std::move(chosen));
    publishSelection();
    publishContentActions();
    if (!selection.get().isEmpty())
        performActions();
}

void MultiLevelPickerManager::resetSelection()
{
    select(defaultPrimaryIdentifier(), std::nullopt);
}

void MultiLevelPickerManager::clearSelection()
{
    select({}, std::nullopt);
}

std::shared_ptr<ContentProvider> MultiLevelPickerManager::contentProvider(const std::string& optionIdentifier) const
{
    return itemContentProvider(contentProvider_, optionIdentifier, primaryItemIdentifiers());
}

std::shared_ptr<ContentProvider> MultiLevelPickerManager::secondaryContentProvider(
    const std::string& optionIdentifier) const
{
    auto subItems = subItemIdentifiers(optionIdentifier);
    if (!subItems)
        return contentProvider_;
    return itemContentProvider(contentProvider_, optionIdentifier, std::move(*subItems));
}

MultiLevelPickerSelection MultiLevelPickerManager::defaultSelection() const
{
    return {defaultPrimaryIdentifier(), std::nullopt};
}

std::string MultiLevelPickerManager::defaultPrimaryIdentifier() const
{
    const auto wanted = pickerConfiguration().defaultSelection;
    const auto identifiers = primaryItemIdentifiers();
    if (wanted.empty())
        return identifiers.empty() ? std::string() : identifiers.front();
    const auto found = std::find_if(identifiers.begin(), identifiers.end(),
        [&](const std::string& identifier) { return defaultSelectionChooses(wanted, identifier); });
    return found == identifiers.end() ? std::string() : *found;
}

std::vector<std::string> MultiLevelPickerManager::primaryItemIdentifiers() const
{
    return contentProvider_->collectionItemIdentifiers(resolvedValue(*this, &ViewData::content), *data_);
}

std::string MultiLevelPickerManager::primaryTag(const std::string& identifier) const
{
    auto text = boundText(identifier, resolvedValue(*this, &ViewData::viewTagBinding));
    return text.empty() ? identifier : text;
}

std::optional<std::vector<std::string>> MultiLevelPickerManager::subItemIdentifiers(const std::string& identifier) const
{
    const auto subCollection = configuration().subCollectionIdentifier;
    if (subCollection.empty())
        return std::nullopt;
    return contentProvider(identifier)->collectionItemIdentifiers(subCollection, *data_);
}

std::string MultiLevelPickerManager::secondaryTag(const std::string& identifier) const
{
    auto text = boundText(identifier, configuration().subCollectionOptionTag);
    return text.empty() ? identifier : text;
}

void MultiLevelPickerManager::publishSelectionAndContent()
{
    publishSelection();
    publishContentActions();
}

void MultiLevelPickerManager::performActions()
{
    const auto actions = resolvedValue(*this, &ViewData::actions);
    if (settings_ && !actions.empty())
        ui::performActions(actions, settings_, contentProvider_);
}

void MultiLevelPickerManager::trackValueChanged() const
{
    trackValueChangedEvents(*this, *data_, *contentProvider_);
}

void MultiLevelPickerManager::publishContentActions()
{
    if (!settings_)
        return;
    const auto current = selection.get();
    for (const auto& action : resolvedValue(*this, &ViewData::contentActions)) {
        const auto& binding = action.propertyBinding;
        if (binding.empty())
            continue;
        // A secondary identifier with fewer parts than the binding names the sub-item's content.
        std::string value;
        if (current.secondarySelection && dotSeparatedParts(*current.secondarySelection) < dotSeparatedParts(binding))
            value = boundText(*current.secondarySelection, binding);
        if (value.empty())
            value = boundText(current.primarySelection, binding);
        publishPickerValue(*settings_, *data_, *contentProvider_, action.propertyName, action.propertyName,
            StringPublishedValue{std::move(value)});
    }
}

void MultiLevelPickerManager::publishSelection()
{
    if (!settings_)
        return;
    const auto name = selectionName();
    const auto current = selection.get();
    publishPickerValue(*settings_, *data_, *contentProvider_, name, "Multilevel Picker Selection",
        StringPublishedValue{currentSelectionIdentifier()});
    const auto tag
        = current.secondarySelection ? secondaryTag(*current.secondarySelection) : primaryTag(current.primarySelection);
    publishPickerValue(*settings_, *data_, *contentProvider_, name + ".tag", "Multilevel Picker Selection Tag",
        StringPublishedValue{tag});
}

void MultiLevelPickerManager::applyPublishedSelection(const PublishedValueDescriptor& descriptor)
{
    if (const auto* text = descriptor.value.stringValue())
        selection.set(selectionForIdentifier(*text));
}

void MultiLevelPickerManager::subscribe()
{
    if (!settings_)
        return;
    // Held weakly: the store keeps the subscription until the next manager of the node replaces
    // it, and a manager that is gone hears nothing.
    std::weak_ptr<MultiLevelPickerManager> weak = weak_from_this();
    settings_->publishedValuesManager().subscribe(
        selectionName(), data_->identifier().uuidString(), [weak](const PublishedValueDescriptor& descriptor) {
            if (const auto manager = weak.lock())
                manager->applyPublishedSelection(descriptor);
        });
}

std::string MultiLevelPickerManager::boundText(const std::string& optionIdentifier, const std::string& binding) const
{
    return contentProvider(optionIdentifier)->text(binding, *data_, {});
}

} // namespace vitrane::ui
