#include "content/complex/CollectionPickerView.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

#include "content/complex/CollectionPickerManager.h"
#include "content/customdata/VariableCustomDataAccessor.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Toggle.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/containers/DynamicGridView.h"
#include "viewengine/containers/ViewContextAdapter.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

namespace vitrane::core {

namespace pui = platform::ui;

namespace {

std::shared_ptr<ui::ViewData> templateFor(const ui::ViewData& node, CollectionPickerState state)
{
    const auto position = static_cast<std::size_t>(state);
    const auto& children = node.views();
    if (position < children.size() && children[position])
        return children[position];
    return std::make_shared<ui::ViewData>();
}

// What a choice needs, captured by the cells and rows of one evaluation.
struct Chooser {
    std::shared_ptr<ui::ViewData> node;
    std::shared_ptr<PackageContentProvider> provider;
    std::shared_ptr<CollectionPickerManager> manager;
    std::shared_ptr<ui::ViewContextAdapter> viewContext;
    std::shared_ptr<ui::CompositeSettings> settings;

    void select(const BindingIdentifier& option) const
    {
        manager->select(option, viewContext, settings, true);
        const auto data = manager->customData();
        const auto face = provider->contentProvider();
        // Run on every choice, the repeated one too, with the picker's provider.
        const auto actions = ui::resolvedValue(data, &CollectionPickerData::onSelectionActions, *face);
        if (!actions.empty() && settings)
            ui::performActions(actions, settings, face);
        trackCollectionPickerDeviceSelection(*manager, *node, *provider, option.identifier);
    }
};

} // namespace

pui::View CollectionPickerView::make(std::shared_ptr<ui::ViewData> data,
    std::shared_ptr<PackageContentProvider> contentProvider, const std::shared_ptr<ui::ViewContextAdapter>& viewContext,
    const std::shared_ptr<ui::CompositeSettings>& settings)
{
    if (!data)
        data = std::make_shared<ui::ViewData>();
    auto manager = CollectionPickerManager::manager(contentProvider, data);
    const auto adapter = viewContext ? viewContext : ui::ViewContextAdapter::defaultAdapter();
    manager->restoreSelection(adapter, settings);
    manager->observeSelection(adapter, settings);
    return pui::makeView<CollectionPickerView>(std::move(data), std::move(contentProvider), std::move(manager));
}

CollectionPickerView::CollectionPickerView(std::shared_ptr<ui::ViewData> data,
    std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<CollectionPickerManager> manager)
    : viewData_(std::move(data))
    , contentProvider_(std::move(contentProvider))
    , manager_(std::move(manager))
{
}

CollectionPickerData CollectionPickerView::customData() const
{
    return manager_->customData();
}

const ui::ContentProvider& CollectionPickerView::contentProvider() const
{
    return *contentProvider_->contentProvider();
}

std::vector<BindingIdentifier> CollectionPickerView::orderedOptions(
    const std::vector<BindingIdentifier>& options, const std::vector<BindingIdentifier>& order)
{
    if (order.empty())
        return options;
    std::vector<std::pair<std::size_t, BindingIdentifier>> placed;
    for (const auto& option : options) {
        const auto prefix = option.identifier + ".";
        const auto match = std::find_if(order.begin(), order.end(),
            [&](const BindingIdentifier& entry) { return entry.identifier.starts_with(prefix); });
        if (match != order.end())
            placed.emplace_back(static_cast<std::size_t>(match - order.begin()), option);
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<BindingIdentifier> result;
    result.reserve(placed.size());
    for (auto& [index, option] : placed)
        result.push_back(std::move(option));
    return result;
}

pui::View CollectionPickerView::body(pui::BodyContext& context) const
{
    context.dependOn(*manager_);
    context.dependOn(*viewData_);
    Chooser chooser{viewData_, contentProvider_, manager_, context.environment<ui::ViewContextAdapterKey>(),
        context.environment<ui::CompositeSettingsKey>()};
    if (!chooser.viewContext)
        chooser.viewContext = ui::ViewContextAdapter::defaultAdapter();

    const auto stored = manager_->customData();
    const auto options = orderedOptions(manager_->items(), manager_->sortOrder());
    const auto& face = contentProvider();
    const auto pickerType = ui::resolvedValue(stored, &CollectionPickerData::pickerType, face);

    // The option's template drawn with the option's own provider. Lazy cells build later, so it
    // holds what it needs.
    const std::function<pui::View(const std::string&, CollectionPickerState)> label
        = [node = viewData_, base = contentProvider_, pickerType](
              const std::string& option, CollectionPickerState state) {
              const auto provider = collectionPickerOptionProvider(*base, pickerType, option);
              return ui::compositeView(templateFor(*node, state), provider->contentProvider());
          };

    if (stored.pickerStyle == CollectionPickerStyle::menu) {
        std::vector<pui::View> rows;
        for (const auto& option : options) {
            const auto state = manager_->state(option.identifier, *chooser.viewContext);
            // Reads the selection afresh; every write, on or off, is a choice.
            pui::Binding<bool> isOn(
                [manager = manager_, adapter = chooser.viewContext, id = option.identifier] {
                    return manager->state(id, *adapter) == CollectionPickerState::selected;
                },
                [chooser, option](bool) { chooser.select(option); });
            rows.push_back(pui::Toggle(label(option.identifier, state), std::move(isOn))
                               .disabled(state == CollectionPickerState::disabled)
                               .id(option.identifier));
        }
        return pui::Group({pui::VStack(pui::HorizontalAlignment::leading, std::nullopt, std::move(rows))});
    }

    std::vector<ui::DynamicGridItem> items;
    for (const auto& option : options) {
        items.emplace_back(option.identifier, [chooser, option, label] {
            const auto state = chooser.manager->state(option.identifier, *chooser.viewContext);
            auto cell = label(option.identifier, state);
            if (state == CollectionPickerState::disabled)
                return cell;
            return pui::buttonStyle(
                pui::Button(cell, [chooser, option] { chooser.select(option); }), pui::ButtonStyle::plain());
        });
    }
    const auto columns = ui::resolvedValue(stored, &CollectionPickerData::countPerRow, face);
    const auto layout = ui::resolvedValue(stored, &CollectionPickerData::usesRowMajorOrder, face)
        ? ui::DynamicGridLayout::vertical
        : ui::DynamicGridLayout::horizontal;
    return pui::Group({ui::DynamicGridView(
        static_cast<int>(std::clamp<std::int64_t>(columns, -1, ui::DynamicGridView::maximumNumberOfColumns)),
        ui::resolvedValue(stored, &CollectionPickerData::columnSpacing, face),
        ui::resolvedValue(stored, &CollectionPickerData::rowSpacing, face),
        ui::resolvedValue(stored, &CollectionPickerData::isLazyGrid, face), layout, std::move(items))});
}

void trackCollectionPickerDeviceSelection(const CollectionPickerManager& manager, const ui::ViewData& node,
    const PackageContentProvider& viewProvider, const std::string& option)
{
    const auto type = resolvedValue(manager, &CollectionPickerData::pickerType);
    if (type != CollectionPickerType::devicePicker)
        return;
    const auto dot = option.rfind('.');
    const auto token = dot == std::string::npos ? option : option.substr(dot + 1);
    const auto& events = node.userEvents();
    const auto found = std::find_if(events.begin(), events.end(),
        [](const ui::UserEvent& event) { return event.eventTrigger == ui::UserEventTrigger::selectedDevice; });
    if (found == events.end())
        return;
    auto event = *found;
    std::string name = event.eventName();
    static constexpr std::string_view marker = "<deviceselected>";
    for (auto at = name.find(marker); at != std::string::npos; at = name.find(marker, at + token.size()))
        name.replace(at, marker.size(), token);
    event.setEventName(std::move(name));
    const auto provider = collectionPickerOptionProvider(viewProvider, type, option);
    ui::AnalyticsStub::track(event, node, *provider->contentProvider());
}

} // namespace vitrane::core
