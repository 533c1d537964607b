#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/backend/OffersDictionary.h"
#include "content/offers/TradeInPickerViewData.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/graphics/Alignment.h"
#include "platform/ui/graphics/Transition.h"

namespace vitrane::ui {
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class PackageContentProvider;
class TradeInPickerManager;

// The view of a trade-in picker node: every trade-in device model of the content as a cell of a
// scrolling grid, drawn from the node's templates (child 0 a model, 1 the selected model, 2 the
// "none" entry; a blank node where one is missing). A model offered in several capacities opens
// the capacity section (child 3, with its own "Header", "Selected" and "Not Selected" children)
// right after the selected model's row. A choice is written into the package's offer state
// through the node's manager, tracked as the node's device event and closes the presentation
// showing the picker. On appear it takes up the offer state's choice and can scroll to it. The
// page's settings and the presentation binding come from the environment. Main thread only.
class TradeInPickerView final : public platform::ui::Component {
public:
    // The node's manager (handed this provider) and its device lists, read once here.
    static platform::ui::View make(
        std::shared_ptr<ui::ViewData> data, std::shared_ptr<PackageContentProvider> contentProvider);

    TradeInPickerView(std::shared_ptr<ui::ViewData> data, std::shared_ptr<PackageContentProvider> contentProvider,
        std::shared_ptr<TradeInPickerManager> manager);

    // For variation resolution (VariableCustomDataAccessor).
    const ui::ViewData& viewData() const { return *viewData_; }
    TradeInPickerViewData customData() const;
    const ui::ContentProvider& contentProvider() const;
    const std::shared_ptr<TradeInPickerManager>& manager() const { return manager_; }
    const std::map<std::string, std::vector<TradeInDevice>>& groupedTradeInDevices() const { return *grouped_; }
    const std::vector<std::string>& allTradeInDeviceIds() const { return *ids_; }

    // Where the capacity section goes among the ids: p + (p mod c), with p one past the selected
    // id's position (1 when none is selected), at most the number of ids. A column count below 1
    // counts as 1.
    static std::size_t capacitySelectorIndex(
        const std::vector<std::string>& ids, const std::string& selectedDeviceId, std::int64_t columns);
    // How a scroll to the id is anchored: none (just far enough) when fewer than three whole rows
    // of ids follow it, else the centre; the centre for an id not listed.
    static std::optional<platform::ui::UnitPoint> scrollAnchor(
        const std::vector<std::string>& ids, const std::string& id, std::int64_t columns);
    // The devices of the selected model by capacity in gigabytes (absent or unreadable: 0), equal
    // ones in content order.
    static std::vector<TradeInDevice> capacityDevices(
        const std::map<std::string, std::vector<TradeInDevice>>& groups, const std::string& selectedDeviceId);
    // How the capacity section's row `index` (0 the title) enters: a fade with the animation
    // delayed by index steps, or following the change's animation when there is none; it leaves
    // at once.
    static platform::ui::Transition capacityTransition(
        const std::optional<platform::ui::Animation>& animation, double delay, std::size_t index);
    // "selector" and the section's index.
    static std::string selectorId(std::size_t index);
    // The view id of a device's capacity option: the device written out, every field counting.
    static std::string capacityOptionId(const TradeInDevice& device);

    // The kind's template: the default settings, three cell stacks and the capacity section
    // with its header, selected and not-selected stacks, all marked as generated.
    static std::shared_ptr<ui::ViewData> templateViewData();
    static std::string_view displayName() { return "Trade-In Picker"; }
    static std::string_view displayTitle() { return "Trade-In Picker"; }

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "TradeInPickerView"; }

private:
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
    std::shared_ptr<TradeInPickerManager> manager_;
    // Shared with the actions of the cells an evaluation makes.
    std::shared_ptr<const std::map<std::string, std::vector<TradeInDevice>>> grouped_;
    std::shared_ptr<const std::vector<std::string>> ids_;
};

} // namespace vitrane::core
