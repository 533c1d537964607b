#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/complex/CollectionPickerData.h"
#include "content/components/BindingIdentifier.h"
#include "platform/ui/description/Component.h"

namespace vitrane::ui {
class CompositeSettings;
class ContentProvider;
class ViewContextAdapter;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class CollectionPickerManager;
class PackageContentProvider;

// The view of a collection picker node: its options as a grid of tappable cells or a vertical
// list of toggles, each drawn from the node's template for its state (normal, selected, disabled
// at child 0, 1, 2; a blank node where one is missing) with a provider bound to the option. The
// selection lives in the node's shared manager, so every view of the node shows it. The context
// adapter and page store come from the environment.
class CollectionPickerView final : public platform::ui::Component {
public:
    // Finds the node's manager (handing it this provider), restores its selection and follows
    // publications under its name, with the caller's context adapter and store.
    static platform::ui::View make(std::shared_ptr<ui::ViewData> data,
        std::shared_ptr<PackageContentProvider> contentProvider,
        const std::shared_ptr<ui::ViewContextAdapter>& viewContext,
        const std::shared_ptr<ui::CompositeSettings>& settings);

    CollectionPickerView(std::shared_ptr<ui::ViewData> data, std::shared_ptr<PackageContentProvider> contentProvider,
        std::shared_ptr<CollectionPickerManager> manager);

    // For variation resolution (VariableCustomDataAccessor).
    const ui::ViewData& viewData() const { return *viewData_; }
    CollectionPickerData customData() const;
    const ui::ContentProvider& contentProvider() const;
    const std::shared_ptr<CollectionPickerManager>& manager() const { return manager_; }

    // The options in the order the sort order gives: only those an order entry "<option>." names,
    // by their first such entry; all of them in collection order when there is no sort order.
    static std::vector<BindingIdentifier> orderedOptions(
        const std::vector<BindingIdentifier>& options, const std::vector<BindingIdentifier>& order);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "CollectionPickerView"; }

private:
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
    std::shared_ptr<CollectionPickerManager> manager_;
};

// The device-selection event of a choice: the node's first selectedDevice event with
// "<deviceselected>" replaced by the option's last dot-separated part, tracked with the option's
// provider. Nothing for a custom picker or a node without such an event.
void trackCollectionPickerDeviceSelection(const CollectionPickerManager& manager, const ui::ViewData& node,
    const PackageContentProvider& viewProvider, const std::string& option);

} // namespace vitrane::core
