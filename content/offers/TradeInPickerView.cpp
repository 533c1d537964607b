#include "content/offers/TradeInPickerView.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "content/customdata/VariableCustomDataAccessor.h"
#include "content/offers/TradeInPickerManager.h"
#include "content/providers/ComplexViewDescriptor.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/ScrollViewReader.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

namespace vitrane::core {

namespace pui = platform::ui;

namespace {

using DeviceGroups = std::map<std::string, std::vector<TradeInDevice>>;

// A limit of ours on the columns a grid draws, so that a column count in the content cannot make
// a grid of millions of columns. The capacity section's place and the scroll anchor count the
// columns drawn, so they point at cells the grid has.
constexpr std::int64_t maximumGridColumns = 64;

constexpr std::size_t noDeviceCell = 0;
constexpr std::size_t selectedDeviceCell = 1;
constexpr std::size_t noTradeInCell = 2;
constexpr std::size_t capacitySection = 3;
constexpr std::size_t capacityHeader = 0;
constexpr std::size_t selectedCapacity = 1;
constexpr std::size_t otherCapacity = 2;

std::shared_ptr<ui::ViewData> childOrBlank(const ui::ViewData& node, std::size_t position)
{
    const auto& children = node.views();
    if (position < children.size() && children[position])
        return children[position];
    return std::make_shared<ui::ViewData>();
}

// The part after the last dot; the whole id without one.
std::string lastPart(const std::string& id)
{
    const auto dot = id.rfind('.');
    return dot == std::string::npos ? id : id.substr(dot + 1);
}

void replaceAll(std::string& text, std::string_view marker, const std::string& replacement)
{
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + replacement.size()))
        text.replace(at, marker.size(), replacement);
}

TradeInPickerViewData settingsOf(const ui::ViewData& node)
{
    return ui::decodedGeneralData<TradeInPickerViewData>(node).value_or(TradeInPickerViewData::defaultValue());
}

// What the choice routines of one evaluation work on: the view's fields and its state.
struct Picker {
    std::shared_ptr<ui::ViewData> node;
    std::shared_ptr<PackageContentProvider> provider;
    std::shared_ptr<TradeInPickerManager> manager;
    std::shared_ptr<const DeviceGroups> grouped;
    std::shared_ptr<const std::vector<std::string>> ids;
    pui::State<bool> showCapacitySelector;
    pui::State<TradeInDevice> selectedCapacityDevice;
    pui::State<std::string> selectedDeviceId;
    pui::Binding<bool> presentation;

    const ui::ContentProvider& face() const
    {
        return *std::const_pointer_cast<const PackageContentProvider>(provider)->contentProvider();
    }
    // Each read resolves the setting afresh through the record's variations.
    template <typename V> V setting(V TradeInPickerViewData::*member) const
    {
        return ui::resolvedValue(settingsOf(*node), member, face());
    }
    // The columns drawn: the setting, at least 1 and at most the grid's limit.
    std::int64_t columns() const
    {
        return std::clamp<std::int64_t>(setting(&TradeInPickerViewData::numberOfColumns), 1, maximumGridColumns);
    }
    std::size_t capacitySelectorIndex() const
    {
        return TradeInPickerView::capacitySelectorIndex(*ids, selectedDeviceId.get(), columns());
    }

    void selectDevice(const std::string& id, const std::optional<std::string>& capacity) const
    {
        const auto found = grouped->find(id);
        if (found == grouped->end() || found->second.empty())
            return;
        const auto& devices = found->second;
        selectedDeviceId.set(id);
        if (devices.size() == 1) {
            showCapacitySelector.set(false);
            trackDeviceSelected(id);
            manager->setSelectedTradeInDevice(devices.front());
            presentation.set(false);
            return;
        }
        if (capacity) {
            const auto match = std::find_if(devices.begin(), devices.end(),
                [&](const TradeInDevice& device) { return device.capacity && *device.capacity == *capacity; });
            if (match != devices.end()) {
                trackDeviceWithCapacitySelected(*match);
                manager->setSelectedTradeInDevice(*match);
                presentation.set(false);
                return;
            }
        }
        // Shown again from the main queue, so that the section enters anew with its cascade.
        selectedCapacityDevice.set(noTradeIn());
        showCapacitySelector.set(false);
        platform::DispatchQueue::main().async([show = showCapacitySelector] { show.set(true); });
        trackDeviceSelected(id);
    }

    void selectCapacity(const TradeInDevice& device) const
    {
        selectedCapacityDevice.set(device);
        selectDevice(device.tradeInId, device.capacity);
    }

    void track(ui::UserEventTrigger trigger, const std::function<void(std::string&)>& rename) const
    {
        const auto& events = node->userEvents();
        const auto found = std::find_if(events.begin(), events.end(),
            [trigger](const ui::UserEvent& event) { return event.eventTrigger == trigger; });
        if (found == events.end())
            return;
        auto event = *found;
        auto name = event.eventName();
        rename(name);
        event.setEventName(std::move(name));
        ui::AnalyticsStub::track(event, *node, face());
    }
    void trackDeviceSelected(const std::string& id) const
    {
        track(ui::UserEventTrigger::selectedDevice,
            [device = lastPart(id)](std::string& name) { replaceAll(name, "<deviceselected>", device); });
    }
    void trackDeviceWithCapacitySelected(const TradeInDevice& device) const
    {
        if (!device.capacity)
            return;
        track(ui::UserEventTrigger::selectedDeviceWithCapacity,
            [id = lastPart(device.tradeInId), capacity = *device.capacity](std::string& name) {
                replaceAll(name, "<deviceselected>", id);
                replaceAll(name, "<storageselected>", capacity);
            });
    }

    // Queued on the main queue, in the standard animation or none.
    void scroll(const pui::ScrollViewProxy& proxy, std::string target, std::optional<pui::UnitPoint> anchor) const
    {
        const bool animated = setting(&TradeInPickerViewData::animateScrollToPreviousSelection);
        platform::DispatchQueue::main().async([proxy, target = std::move(target), anchor, animated] {
            pui::withAnimation(animated ? std::optional(pui::Animation::standard()) : std::nullopt,
                [&] { proxy.scrollTo(target, anchor); });
        });
    }

    void restorePreviousSelection(const pui::ScrollViewProxy& proxy) const
    {
        if (!selectedDeviceId.get().empty())
            return;
        const auto device = manager->selectedTradeInDevice();
        if (!device)
            return;
        selectedDeviceId.set(device->tradeInId);
        std::string target = device->tradeInId;
        if (device->capacity) {
            selectedCapacityDevice.set(*device);
            showCapacitySelector.set(true);
            target = TradeInPickerView::selectorId(capacitySelectorIndex());
        }
        if (setting(&TradeInPickerViewData::autoScrollToPreviousSelection))
            scroll(proxy, std::move(target), TradeInPickerView::scrollAnchor(*ids, selectedDeviceId.get(), columns()));
    }

    void scrollToCapacitySelector(const pui::ScrollViewProxy& proxy) const
    {
        if (showCapacitySelector.get() && setting(&TradeInPickerViewData::autoScrollToPreviousSelection))
            scroll(proxy, TradeInPickerView::selectorId(capacitySelectorIndex()), std::nullopt);
    }

    // A new provider of the view's package for a device: its trade-in id as the product, and the
    // given binding (the view's own when none).
    std::shared_ptr<PackageContentProvider> deviceProvider(
        const std::string& id, const std::optional<std::string>& binding = std::nullopt) const
    {
        return PackageContentProvider::make(provider->package(), binding ? binding : provider->bindingIdentifier(), id,
            provider->network(), provider->qrCodeUrl());
    }

    pui::View deviceCell(const std::string& id) const
    {
        pui::View label;
        if (id == noTradeIn().tradeInId)
            label = ui::compositeView(childOrBlank(*node, noTradeInCell), provider->contentProvider());
        else
            label = ui::compositeView(
                childOrBlank(*node, id == selectedDeviceId.get() ? selectedDeviceCell : noDeviceCell),
                deviceProvider(id)->contentProvider());
        return pui::buttonStyle(pui::Button(label, [picker = *this, id] { picker.selectDevice(id, std::nullopt); }),
            pui::ButtonStyle::plain());
    }

    pui::View grid(std::size_t from, std::size_t to) const
    {
        const auto columnCount = static_cast<std::size_t>(columns());
        const std::vector<pui::GridItem> gridColumns(
            columnCount, pui::GridItem::flexible(10).withSpacing(setting(&TradeInPickerViewData::columnSpacing)));
        const auto rowSpacing = setting(&TradeInPickerViewData::rowSpacing);
        std::vector<std::pair<pui::ViewId, pui::View>> cells;
        for (auto position = from; position < to; ++position) {
            const auto& id = (*ids)[position];
            cells.emplace_back(id, deviceCell(id).padding(pui::EdgeInsets{0, 0, rowSpacing, 0}));
        }
        return pui::LazyVGrid(gridColumns, {pui::ForEach(std::move(cells))}, pui::HorizontalAlignment::center, 0);
    }

    pui::View capacityOption(const TradeInDevice& device, std::size_t row,
        const std::optional<pui::Animation>& animation, double delay) const
    {
        const auto section = childOrBlank(*node, capacitySection);
        const auto chosen = device == selectedCapacityDevice.get() ? selectedCapacity : otherCapacity;
        const auto label = ui::compositeView(
            childOrBlank(*section, chosen), deviceProvider(device.tradeInId, device.capacity)->contentProvider());
        return pui::buttonStyle(
            pui::Button(label, [picker = *this, device] { picker.selectCapacity(device); }), pui::ButtonStyle::plain())
            .id(TradeInPickerView::capacityOptionId(device))
            .transition(TradeInPickerView::capacityTransition(animation, delay, row));
    }

    // The section's stack stays in place while it is hidden (empty, unpadded, taking no room), so
    // that rows shown later enter with their transitions.
    pui::View capacitySelectorSection(std::size_t index) const
    {
        const auto section = childOrBlank(*node, capacitySection);
        std::vector<pui::View> rows;
        pui::EdgeInsets insets;
        if (showCapacitySelector.get()) {
            const auto animation = setting(&TradeInPickerViewData::capacityPickerAnimation).animation();
            const auto delay = setting(&TradeInPickerViewData::capacityPickerCascadeAnimationDelay);
            rows.push_back(ui::compositeView(childOrBlank(*section, capacityHeader), provider->contentProvider())
                               .id("Capacity title: " + selectedDeviceId.get())
                               .transition(TradeInPickerView::capacityTransition(animation, delay, 0)));
            const auto devices = TradeInPickerView::capacityDevices(*grouped, selectedDeviceId.get());
            for (std::size_t position = 0; position < devices.size(); ++position)
                rows.push_back(capacityOption(devices[position], position + 1, animation, delay));
            insets = ui::resolvedValue(
                *section, [](const ui::ViewData& data) { return ui::effectivePadding(data); }, face());
        }
        return pui::VStack(pui::HorizontalAlignment::center, section->spacing(), std::move(rows))
            .padding(insets)
            .id(TradeInPickerView::selectorId(index));
    }
};

} // namespace

pui::View TradeInPickerView::make(
    std::shared_ptr<ui::ViewData> data, std::shared_ptr<PackageContentProvider> contentProvider)
{
    if (!data)
        data = std::make_shared<ui::ViewData>();
    auto manager = TradeInPickerManager::shared(contentProvider, data);
    return pui::makeView<TradeInPickerView>(std::move(data), std::move(contentProvider), std::move(manager));
}

TradeInPickerView::TradeInPickerView(std::shared_ptr<ui::ViewData> data,
    std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<TradeInPickerManager> manager)
    : viewData_(std::move(data))
    , contentProvider_(std::move(contentProvider))
    , manager_(std::move(manager))
    , grouped_(std::make_shared<const DeviceGroups>(manager_->groupedTradeInDevices()))
    , ids_(std::make_shared<const std::vector<std::string>>(manager_->allTradeInDeviceIds()))
{
}

TradeInPickerViewData TradeInPickerView::customData() const
{
    return settingsOf(*viewData_);
}

const ui::ContentProvider& TradeInPickerView::contentProvider() const
{
    return *std::const_pointer_cast<const PackageContentProvider>(contentProvider_)->contentProvider();
}

std::size_t TradeInPickerView::capacitySelectorIndex(
    const std::vector<std::string>& ids, const std::string& selectedDeviceId, std::int64_t columns)
{
    const auto c = static_cast<std::size_t>(std::max<std::int64_t>(1, columns));
    const auto found = std::find(ids.begin(), ids.end(), selectedDeviceId);
    const std::size_t p = found == ids.end() ? 1 : static_cast<std::size_t>(found - ids.begin()) + 1;
    return std::min(p + p % c, ids.size());
}

std::optional<pui::UnitPoint> TradeInPickerView::scrollAnchor(
    const std::vector<std::string>& ids, const std::string& id, std::int64_t columns)
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end())
        return pui::UnitPoint::center();
    const auto c = static_cast<std::size_t>(std::max<std::int64_t>(1, columns));
    const auto j = static_cast<std::size_t>(found - ids.begin());
    const auto rowsAfter = (ids.size() - (j + 1)) / c;
    if (rowsAfter < 3)
        return std::nullopt;
    return pui::UnitPoint::center();
}

std::vector<TradeInDevice> TradeInPickerView::capacityDevices(
    const std::map<std::string, std::vector<TradeInDevice>>& groups, const std::string& selectedDeviceId)
{
    const auto found = groups.find(selectedDeviceId);
    if (found == groups.end())
        return {};
    auto devices = found->second;
    const auto gigabytes
        = [](const TradeInDevice& device) { return device.capacity ? capacityInGigabytes(*device.capacity) : 0; };
    std::stable_sort(devices.begin(), devices.end(),
        [&](const TradeInDevice& a, const TradeInDevice& b) { return gigabytes(a) < gigabytes(b); });
    return devices;
}

pui::Transition TradeInPickerView::capacityTransition(
    const std::optional<pui::Animation>& animation, double delay, std::size_t index)
{
    auto insertion = pui::Transition::opacity();
    if (animation)
        insertion = insertion.animation(animation->delayed(delay * static_cast<double>(index)));
    return pui::Transition::asymmetric(insertion, pui::Transition::identity());
}

std::string TradeInPickerView::selectorId(std::size_t index)
{
    return "selector" + std::to_string(index);
}

std::string TradeInPickerView::capacityOptionId(const TradeInDevice& device)
{
    auto text = foundation::coding::encode(device, {.sortedKeys = true});
    return text.isSuccess() ? text.value() : device.tradeInId;
}

std::shared_ptr<ui::ViewData> TradeInPickerView::templateViewData()
{
    using namespace foundation::coding;
    const auto settings = encode(TradeInPickerViewData::defaultValue(),
        {.dates = DateStrategy::iso8601, .prettyPrinted = true, .sortedKeys = true});
    auto node = complexTemplateNode(
        ComplexViewType::tradeInPicker, settings.isSuccess() ? std::string_view(settings.value()) : "");
    ui::ViewDataList children;
    for (int cell = 0; cell < 3; ++cell)
        children.push_back(std::make_shared<ui::ViewData>(ui::ViewType::vstack));
    auto section = std::make_shared<ui::ViewData>(ui::ViewType::vstack);
    section->setName("Capacity Selector");
    ui::ViewDataList rows;
    for (const char* name : {"Header", "Selected", "Not Selected"}) {
        auto row = std::make_shared<ui::ViewData>(ui::ViewType::vstack);
        row->setName(name);
        rows.push_back(std::move(row));
    }
    section->setViews(std::move(rows));
    children.push_back(std::move(section));
    node->setViews(std::move(children));
    node->visitDescendants([](ui::ViewData& descendant) { descendant.setIsAutoGenerated(true); });
    return node;
}

pui::View TradeInPickerView::body(pui::BodyContext& context) const
{
    context.dependOn(*viewData_);
    const auto settings = context.environment<ui::CompositeSettingsKey>();
    Picker picker{viewData_, contentProvider_, manager_, grouped_, ids_, context.state<bool>(false),
        context.state<TradeInDevice>(noTradeIn()), context.state<std::string>(std::string()),
        context.environment<ui::ViewPresentationBindingKey>()};

    const auto k = picker.capacitySelectorIndex();
    std::shared_ptr<ui::StateProperty> state = settings ? settings->stateProperty(*viewData_) : nullptr;
    const auto insets = ui::edgeInsets(picker.setting(&TradeInPickerViewData::gridPadding), state.get());
    auto gridA = picker.grid(0, k).padding(pui::EdgeInsets{insets.top, insets.leading, 0, insets.trailing});
    auto gridB
        = picker.grid(k, ids_->size()).padding(pui::EdgeInsets{0, insets.leading, insets.bottom, insets.trailing});
    auto section = picker.capacitySelectorSection(k);
    const bool shown = picker.showCapacitySelector.get();

    return pui::ScrollViewReader([picker,
                                     content = pui::VStack(pui::HorizontalAlignment::center, 0,
                                         {std::move(gridA), std::move(section), std::move(gridB)}),
                                     shown](const pui::ScrollViewProxy& proxy) {
        return pui::ScrollView(content, pui::AxisSet::onlyVertical(), true)
            .onAppear([picker, proxy] { picker.restorePreviousSelection(proxy); })
            .onChange<bool>(
                shown, [picker, proxy](const bool&, const bool&) { picker.scrollToCapacitySelector(proxy); });
    });
}

} // namespace vitrane::core
