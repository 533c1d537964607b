#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/complex/CollectionPickerData.h"
#include "content/components/BindingIdentifier.h"
#include "content/providers/ComplexViewBuilders.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::ui {
class CompositeSettings;
class ContentProvider;
class ViewContextAdapter;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class Package;
class PackageContentProvider;

// The selection and the option lists of one collection picker node, shared by every view built
// for that node (found by its state-property key). A choice is published into the page's values
// and the environment under the picker's selection name, from where pickers of other nodes with
// the same name restore it. Device pickers also follow the application-wide selected device; a
// user-session reset forgets the selection. Main thread only.
class CollectionPickerManager : public PackageViewManagers<CollectionPickerManager>,
                                public platform::ObservableObject,
                                public std::enable_shared_from_this<CollectionPickerManager> {
    struct Key {
        explicit Key() = default;
    };

public:
    // The node's shared manager: the registered one, handed this provider (it keeps its first
    // node), else a new one registered under the node's key.
    static std::shared_ptr<CollectionPickerManager> manager(
        std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<ui::ViewData> viewData);
    // Whether the manager serves the package (by its manifest's identifier); removeManagers()
    // drops such managers when the package closes.
    bool belongsTo(const Package& package) const;

    CollectionPickerManager(
        Key, std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<ui::ViewData> viewData);

    // For variation resolution (VariableCustomDataAccessor).
    const ui::ViewData& viewData() const { return *viewData_; }
    const std::shared_ptr<ui::ViewData>& viewDataPointer() const { return viewData_; }
    // The node's settings; the default record when its general data does not read.
    CollectionPickerData customData() const;
    const ui::ContentProvider& contentProvider() const;
    const std::shared_ptr<PackageContentProvider>& packageContentProvider() const { return contentProvider_; }
    void setContentProvider(std::shared_ptr<PackageContentProvider> provider);

    const std::optional<std::string>& globallySelectedDeviceId() const { return globallySelectedDeviceId_; }
    platform::Published<BindingIdentifier> selectedIdentifier{this};

    // The context's published value name, else the resolved selection property.
    std::string selectionName(const ui::ViewContextAdapter& viewContext) const;
    // "CollectionPicker." and the selection name; empty for an empty name.
    std::string selectionKey(const ui::ViewContextAdapter& viewContext) const;

    // Follows publications under the selection key by other nodes (replacing an earlier
    // subscription of this node); each restores the selection.
    void observeSelection(const std::shared_ptr<ui::ViewContextAdapter>& viewContext,
        const std::shared_ptr<ui::CompositeSettings>& settings);
    // Takes the published value, else the environment entry of the selection name, as the
    // selection without publishing it.
    void restoreSelection(const std::shared_ptr<ui::ViewContextAdapter>& viewContext,
        const std::shared_ptr<ui::CompositeSettings>& settings);
    // Records a choice (nothing when it is already the selection) and publishes it when asked.
    void select(const BindingIdentifier& option, const std::shared_ptr<ui::ViewContextAdapter>& viewContext,
        const std::shared_ptr<ui::CompositeSettings>& settings, bool publish);
    void publishSelection(const std::shared_ptr<ui::ViewContextAdapter>& viewContext,
        const std::shared_ptr<ui::CompositeSettings>& settings);

    // The entries of the bound collection, else the sub-dictionaries of the content dictionary of
    // that identifier; in order, a value-less element named "Unknown".
    std::vector<BindingIdentifier> items() const;
    // The entries of the bound sort-order collection (an element's collection-item binding as its
    // identifier when it has one); no dictionary fallback.
    std::vector<BindingIdentifier> sortOrder() const;

    // The option's state: disabled by the disable condition or as the current device, else
    // selected or normal.
    CollectionPickerState state(const std::string& option, const ui::ViewContextAdapter& viewContext) const;
    // A new provider for the option: its product (device picker) or binding (custom picker).
    std::shared_ptr<PackageContentProvider> contentProvider(const std::string& option) const;

private:
    void subscribe();
    bool isDevicePicker() const;
    void resetSelection();
    void takeSelectedDevice(const std::optional<std::string>& device);

    std::vector<platform::AnyCancellable> cancelable_;
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
    std::optional<std::string> globallySelectedDeviceId_;
};

// The provider for an option of a picker of that type built on `base`.
std::shared_ptr<PackageContentProvider> collectionPickerOptionProvider(
    const PackageContentProvider& base, CollectionPickerType type, const std::string& option);

} // namespace vitrane::core
