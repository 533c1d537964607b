#include "viewengine/controls/PickerViewManager.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/actions/Action.h"
#include "viewengine/controls/PickerSupport.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

std::shared_ptr<PickerViewManager> PickerViewManager::make(std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider, std::shared_ptr<CompositeSettings> settings)
{
    auto manager
        = std::make_shared<PickerViewManager>(std::move(data), std::move(contentProvider), std::move(settings));
    manager->restoreSelection();
    manager->subscribe();
    return manager;
}

PickerViewManager::PickerViewManager(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::shared_ptr<CompositeSettings> settings)
    : data_(data ? std::move(data) : std::make_shared<ViewData>())
    , contentProvider_(std::move(contentProvider))
    , settings_(std::move(settings))
{
}

std::string PickerViewManager::selectionName() const
{
    auto name = resolvedValue(*this, [](const ViewData& node) { return node.pickerConfiguration().selectionName; });
    return name.empty() ? "PickerSelection." + data_->identifier().uuidString() : name;
}

bool PickerViewManager::isStatic() const
{
    return resolvedValue(*this, &ViewData::pickerType) == PickerViewType::static_;
}

bool PickerViewManager::isMultiSelection() const
{
    return !isStatic()
        && resolvedValue(*this, [](const ViewData& node) { return node.customPickerStyle().supportsMultiSelection; });
}

std::vector<std::shared_ptr<ViewData>> PickerViewManager::staticOptionViews() const
{
    return PickerViewDataConfigurator::SubViewProvider::subview(
        PickerViewDataConfigurator::SubViewProvider::PickerSubView::staticOptions, *data_)
        ->views();
}

std::shared_ptr<ViewData> PickerViewManager::staticOptionView(std::size_t position) const
{
    const auto views = staticOptionViews();
    return position < views.size() && views[position] ? views[position] : std::make_shared<ViewData>();
}

const std::vector<PickerViewManager::PickerOption>& PickerViewManager::options(const std::shared_ptr<ViewData>& node)
{
    if (node && *node == *data_ && !optionsForCurrentViewDataCache_.empty())
        return optionsForCurrentViewDataCache_;
    if (node)
        data_ = node;
    std::vector<PickerOption> built;
    if (isStatic()) {
        const auto views = staticOptionViews();
        for (std::size_t i = 0; i < views.size(); ++i) {
            const auto view = views[i] ? views[i] : std::make_shared<ViewData>();
            built.push_back({static_cast<std::ptrdiff_t>(i), tag(*view, i), view, std::nullopt});
        }
    } else {
        const auto identifiers = itemIdentifiers();
        const auto templateNode = staticOptionView(0);
        for (std::size_t i = 0; i < identifiers.size(); ++i)
            built.push_back({static_cast<std::ptrdiff_t>(i), tag(identifiers[i]), templateNode, identifiers[i]});
    }
    optionsForCurrentViewDataCache_ = std::move(built);
    return optionsForCurrentViewDataCache_;
}

bool PickerViewManager::isSelected(const std::string& tag) const
{
    return isMultiSelection() ? multiSelection.get().contains(tag) : tag == selection.get();
}

bool PickerViewManager::isSelectable(const PickerOption& option) const
{
    if (!isMultiSelection())
        return !isSelected(option.tag);
    return isSelected(option.tag) || canSelectMore();
}

bool PickerViewManager::canSelectMore() const
{
    if (!isMultiSelection())
        return selection.get().empty();
    const auto& chosen = multiSelection.get();
    const auto counted = std::count_if(chosen.begin(), chosen.end(), [](const auto& tag) { return !tag.empty(); });
    return counted < resolvedValue(
               *this, [](const ViewData& node) { return node.customPickerStyle().maximumSelection; });
}

void PickerViewManager::select(const std::string& tag, bool notify)
{
    if (isMultiSelection()) {
        if (multiSelection.get().contains(tag))
            return;
        if (!tag.empty())
            multiSelection.modify([&](std::set<std::string>& tags) { tags.insert(tag); });
    } else {
        if (tag == selection.get())
            return;
        selection.set(tag);
    }
    if (notify)
        publish();
}

void PickerViewManager::toggle(const std::string& tag)
{
    if (!isMultiSelection())
        return;
    multiSelection.modify([&](std::set<std::string>& tags) {
        if (!tags.erase(tag))
            tags.insert(tag);
    });
    publish();
}

void PickerViewManager::setMultiSelection(const std::vector<std::string>& tags, bool notify)
{
    if (!isMultiSelection())
        return;
    multiSelection.set(std::set<std::string>(tags.begin(), tags.end()));
    if (notify)
        publish();
}

void PickerViewManager::resetSelection()
{
    multiSelection.set({});
    optionsForCurrentViewDataCache_.clear();
    select({}, false);
    select(defaultSelectionTag(), true);
}

void PickerViewManager::clearSelection()
{
    multiSelection.set({});
    optionsForCurrentViewDataCache_.clear();
    select({}, true);
}

void PickerViewManager::performActions()
{
    if (!settings_)
        return;
    const auto actions = resolvedValue(*this, &ViewData::actions);
    if (!actions.empty())
        ui::performActions(actions, settings_, contentProvider_);
    if (!isStatic())
        return;
    const auto& all = options();
    const auto chosen = std::find_if(
        all.begin(), all.end(), [&](const PickerOption& option) { return option.tag == selection.get(); });
    if (chosen == all.end())
        return;
    const auto optionActions = resolvedValue(*chosen->viewData, &ViewData::actions, *contentProvider_);
    if (!optionActions.empty())
        ui::performActions(optionActions, settings_, contentProvider_);
}

void PickerViewManager::trackValueChanged() const
{
    trackValueChangedEvents(*this, *data_, *contentProvider_);
}

std::optional<std::string> PickerViewManager::itemIdentifier(const std::string& tag)
{
    if (isStatic())
        return std::nullopt;
    for (const auto& option : options())
        if (option.tag == tag)
            return option.identifier;
    return std::nullopt;
}

std::shared_ptr<ContentProvider> PickerViewManager::contentProvider(const PickerOption& option) const
{
    return contentProvider(option.identifier);
}

std::shared_ptr<ContentProvider> PickerViewManager::contentProvider(
    const std::optional<std::string>& itemIdentifier) const
{
    if (!itemIdentifier)
        return contentProvider_;
    return itemContentProvider(contentProvider_, *itemIdentifier, itemIdentifiers());
}

std::string PickerViewManager::defaultSelectionTag() const
{
    if (isStatic())
        return tag(*staticOptionView(0), 0);
    const auto configuration = resolvedValue(*this, &ViewData::pickerConfiguration);
    const auto& wanted = configuration.defaultSelection;
    const auto items = itemIdentifiers();
    if (wanted.empty())
        return tag(items.empty() ? std::string() : items.front());
    if (configuration.useValueForDefaultSelection) {
        const auto value = contentProvider_->text(wanted, *data_, {});
        for (const auto& item : items)
            if (const auto itemTag = tag(item); itemTag == value)
                return itemTag;
        return tag(std::string());
    }
    for (const auto& item : items)
        if (defaultSelectionChooses(wanted, item))
            return tag(item);
    return tag(std::string());
}

std::vector<std::string> PickerViewManager::itemIdentifiers() const
{
    return contentProvider_->collectionItemIdentifiers(resolvedValue(*this, &ViewData::content), *data_);
}

std::string PickerViewManager::tag(const std::string& itemIdentifier) const
{
    const auto binding = resolvedValue(*this, &ViewData::viewTagBinding);
    if (binding.empty())
        return itemIdentifier;
    auto text = contentProvider(std::optional<std::string>(itemIdentifier))->text(binding, *data_, {});
    return text.empty() ? itemIdentifier : text;
}

std::string PickerViewManager::tag(const ViewData& staticOption, std::size_t index) const
{
    const auto binding = resolvedValue(staticOption, &ViewData::viewTagBinding, *contentProvider_);
    auto text = binding.empty() ? std::string() : contentProvider_->text(binding, staticOption, {});
    return text.empty() ? std::to_string(index) : text;
}

void PickerViewManager::restoreSelection()
{
    const PublishedValueDescriptor* entry
        = settings_ ? settings_->publishedValuesManager().publishedValue(selectionName()) : nullptr;
    if (!entry) {
        select(defaultSelectionTag(), true);
        return;
    }
    if (isMultiSelection()) {
        if (const auto* tags = entry->value.stringArrayValue())
            setMultiSelection(*tags, false);
        return;
    }
    const auto* text = entry->value.stringValue();
    if (!text)
        return;
    const auto& all = options();
    const bool known
        = std::any_of(all.begin(), all.end(), [&](const PickerOption& option) { return option.tag == *text; });
    if (known)
        select(*text, false);
    else
        select(defaultSelectionTag(), true);
}

void PickerViewManager::publish()
{
    publishSelection();
    publishContentActions();
}

void PickerViewManager::publishSelection()
{
    if (!settings_)
        return;
    PublishedValue value = StringPublishedValue{selection.get()};
    if (isMultiSelection())
        value = ArrayPublishedValue{orderedMultiSelection()};
    publishPickerValue(*settings_, *data_, *contentProvider_, selectionName(), "Picker Selection", std::move(value));
}

void PickerViewManager::publishContentActions()
{
    if (!settings_)
        return;
    for (const auto& action : resolvedValue(*this, &ViewData::contentActions)) {
        PublishedValue value = StringPublishedValue{};
        if (isMultiSelection()) {
            std::vector<std::string> values;
            for (const auto& chosen : orderedMultiSelection())
                values.push_back(contentActionValue(action, chosen));
            value = ArrayPublishedValue{std::move(values)};
        } else {
            value = StringPublishedValue{contentActionValue(action, selection.get())};
        }
        publishPickerValue(
            *settings_, *data_, *contentProvider_, action.propertyName, action.propertyName, std::move(value));
    }
}

std::string PickerViewManager::contentActionValue(const ContentAction& action, const std::string& tag)
{
    const auto item = itemIdentifier(tag);
    if (!item)
        return {};
    return contentProvider(item)->text(action.propertyBinding, *data_, {});
}

std::vector<std::string> PickerViewManager::orderedMultiSelection() const
{
    std::vector<std::string> ordered(multiSelection.get().begin(), multiSelection.get().end());
    const auto position = [this](const std::string& tag) {
        const auto& cache = optionsForCurrentViewDataCache_;
        const auto found
            = std::find_if(cache.begin(), cache.end(), [&](const PickerOption& option) { return option.tag == tag; });
        return static_cast<std::size_t>(found - cache.begin());
    };
    std::stable_sort(ordered.begin(), ordered.end(),
        [&](const std::string& left, const std::string& right) { return position(left) < position(right); });
    return ordered;
}

void PickerViewManager::applyPublishedSelection(const PublishedValueDescriptor& descriptor)
{
    if (const auto* text = descriptor.value.stringValue())
        selection.set(*text);
    else if (const auto* tags = descriptor.value.stringArrayValue())
        multiSelection.set(std::set<std::string>(tags->begin(), tags->end()));
}

void PickerViewManager::subscribe()
{
    if (!settings_)
        return;
    // Held weakly: the store keeps the subscription, and the manager keeps the store.
    std::weak_ptr<PickerViewManager> weak = weak_from_this();
    settings_->publishedValuesManager().subscribe(
        selectionName(), data_->identifier().uuidString(), [weak](const PublishedValueDescriptor& descriptor) {
            // Never inside the publisher's call: the value lands on a later turn of the main queue.
            platform::DispatchQueue::main().async([weak, descriptor] {
                if (const auto manager = weak.lock())
                    manager->applyPublishedSelection(descriptor);
            });
        });
}

} // namespace vitrane::ui
