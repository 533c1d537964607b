#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/reactive/ObservableObject.h"
#include "viewengine/analytics/Interactable.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;
struct MultiLevelPickerConfiguration;
struct PickerConfiguration;
struct PublishedValueDescriptor;

// One node of a multi-level picker's option tree: a primary item with its sub-items, or a
// sub-item (whose sub-options are present and empty). The empty option (everything empty, no
// sub-options) stands for no choice.
struct MultiLevelPickerOption {
    std::string identifier;
    std::string tag;
    // Absent when the picker has one level only; present (possibly empty) otherwise.
    std::optional<std::vector<MultiLevelPickerOption>> subOptions;

    bool operator==(const MultiLevelPickerOption&) const = default;
    std::size_t hashValue() const;
    bool isEmptyOption() const { return *this == MultiLevelPickerOption{}; }
    // Whether choosing it asks for a sub-option: its sub-options are present and not empty.
    bool hasSubOptions() const { return subOptions && !subOptions->empty(); }
};

// The visitor's two-level choice; an empty primary and no secondary mean nothing is chosen.
struct MultiLevelPickerSelection {
    std::string primarySelection;
    std::optional<std::string> secondarySelection;

    bool operator==(const MultiLevelPickerSelection&) const = default;
    std::size_t hashValue() const;
    bool isEmpty() const { return *this == MultiLevelPickerSelection{}; }
};

// The model of a multi-level picker node: the option tree derived from bound content (the node's
// collection and, per primary item, the configured sub-collection), the choice, and its road into
// the page's published values, where it is kept and where other views follow it. Nothing is
// cached: every call reads the node through its variations and asks the provider again. One is
// made per view value; the choice survives only through the published value. Main thread only.
class MultiLevelPickerManager final : public platform::ObservableObject,
                                      public Interactable,
                                      public std::enable_shared_from_this<MultiLevelPickerManager> {
public:
    // Takes the stored choice back (or the default one) without publishing it again or running
    // the node's actions, then follows the published value under the selection name through a
    // subscription that holds the manager weakly.
    static std::shared_ptr<MultiLevelPickerManager> make(std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider, std::shared_ptr<CompositeSettings> settings);

    MultiLevelPickerManager(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::shared_ptr<CompositeSettings> settings);

    platform::Published<MultiLevelPickerSelection> selection{this};

    // For resolving the node's properties through its variations.
    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    // The secondary identifier when there is one, else the primary one.
    std::string currentSelectionIdentifier() const;
    MultiLevelPickerConfiguration configuration() const;
    PickerConfiguration pickerConfiguration() const;
    // The configured name, else "MultiLevelPickerSelection" and the node's identifier, joined
    // without a separator.
    std::string selectionName() const;

    // The choice an identifier stands for: a sub-option gives its (last) primary option and
    // itself; a primary option without sub-options gives itself; anything else nothing.
    MultiLevelPickerSelection selectionForIdentifier(const std::string& identifier) const;
    std::vector<MultiLevelPickerOption> allOptions() const;

    // Stores, publishes the choice and the content actions, then runs the node's actions unless
    // the choice is empty; nothing at all when the choice is unchanged.
    void select(const std::string& primary, const std::optional<std::string>& secondary);
    void resetSelection();
    void clearSelection();

    // The provider of an option, primary or secondary, scoped among the primary items.
    std::shared_ptr<ContentProvider> contentProvider(const std::string& optionIdentifier) const;
    // The provider of a sub-option's cell: scoped among the option's own sub-items, or the
    // picker's own provider when it has none.
    std::shared_ptr<ContentProvider> secondaryContentProvider(const std::string& optionIdentifier) const;

    MultiLevelPickerSelection defaultSelection() const;
    std::string defaultPrimaryIdentifier() const;
    std::vector<std::string> primaryItemIdentifiers() const;
    std::string primaryTag(const std::string& identifier) const;
    std::optional<std::vector<std::string>> subItemIdentifiers(const std::string& identifier) const;
    std::string secondaryTag(const std::string& identifier) const;

    void publishSelectionAndContent();
    void performActions();
    void trackValueChanged() const;
    void publishContentActions();
    void publishSelection();
    // Another view's publication under the name: taken over as it is, nothing published or run.
    void applyPublishedSelection(const PublishedValueDescriptor& descriptor);

private:
    void subscribe();
    std::string boundText(const std::string& optionIdentifier, const std::string& binding) const;

    std::shared_ptr<ViewData> data_;
    std::shared_ptr<CompositeSettings> settings_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

} // namespace vitrane::ui
