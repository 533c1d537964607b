#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/reactive/ObservableObject.h"
#include "viewengine/analytics/Interactable.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;
struct ContentAction;
struct PublishedValueDescriptor;

// The model behind every picker style: its options and their tags, the visitor's choice, and the
// road of that choice into the page's published values (where texts, conditions and other
// pickers of the same name follow it). One is made per picker view; nothing survives it but what
// it published, from which the next one restores itself. Main thread only.
class PickerViewManager final : public platform::ObservableObject,
                                public Interactable,
                                public std::enable_shared_from_this<PickerViewManager> {
public:
    struct PickerOption {
        std::ptrdiff_t index = 0;
        // What stands for the option in the selection and the published value; its identity.
        std::string tag;
        // The static option itself; for a dynamic option the first static option, as template.
        std::shared_ptr<ViewData> viewData;
        // The collection item of a dynamic option.
        std::optional<std::string> identifier;

        bool operator==(const PickerOption&) const = default;
    };

    // Restores the selection (publishing the default when there is none) and then follows the
    // published value under the picker's name. The subscription holds the manager weakly, so the
    // page's store never keeps a picker's model alive.
    static std::shared_ptr<PickerViewManager> make(std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider, std::shared_ptr<CompositeSettings> settings);

    PickerViewManager(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::shared_ptr<CompositeSettings> settings);

    // For resolving the node's properties through its variations.
    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    platform::Published<std::string> selection{this};
    platform::Published<std::set<std::string>> multiSelection{this};

    std::string selectionName() const;
    bool isStatic() const;
    bool isMultiSelection() const;

    std::vector<std::shared_ptr<ViewData>> staticOptionViews() const;
    std::shared_ptr<ViewData> staticOptionView(std::size_t position) const;
    // Cached while the node stays equal; an empty list is computed again next time.
    const std::vector<PickerOption>& options(const std::shared_ptr<ViewData>& node);
    const std::vector<PickerOption>& options() { return options(data_); }

    bool isSelected(const std::string& tag) const;
    bool isSelectable(const PickerOption& option) const;
    bool canSelectMore() const;

    void select(const std::string& tag, bool notify);
    void toggle(const std::string& tag);
    void setMultiSelection(const std::vector<std::string>& tags, bool notify);
    void resetSelection();
    void clearSelection();
    void performActions();
    void trackValueChanged() const;

    std::optional<std::string> itemIdentifier(const std::string& tag);
    std::shared_ptr<ContentProvider> contentProvider(const PickerOption& option) const;
    std::shared_ptr<ContentProvider> contentProvider(const std::optional<std::string>& itemIdentifier) const;
    std::string defaultSelectionTag() const;
    std::vector<std::string> itemIdentifiers() const;
    std::string tag(const std::string& itemIdentifier) const;
    std::string tag(const ViewData& staticOption, std::size_t index) const;

    void restoreSelection();
    void publish();
    void publishSelection();
    void publishContentActions();
    std::string contentActionValue(const ContentAction& action, const std::string& tag);
    std::vector<std::string> orderedMultiSelection() const;
    // What another view published under the name; applied as it is, without publishing.
    void applyPublishedSelection(const PublishedValueDescriptor& descriptor);

private:
    void subscribe();

    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::shared_ptr<CompositeSettings> settings_;
    std::vector<PickerOption> optionsForCurrentViewDataCache_;
};

} // namespace vitrane::ui
