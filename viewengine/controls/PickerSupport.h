#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class Interactable;
class PublishedValue;
class ViewData;

// What the picker models share: item-scoped providers, the default-selection rule, how a value
// reaches the page's published values and how a change is reported.

// `provider` scoped to one item among all the items; the product it serves stays its own.
std::shared_ptr<ContentProvider> itemContentProvider(
    const std::shared_ptr<ContentProvider>& provider, const std::string& item, std::vector<std::string> allItems);

// Whether a default selection chooses the item: it is the item, or the item followed by a full
// stop and a property name.
bool defaultSelectionChooses(std::string_view defaultSelection, std::string_view item);

// Publishes the value for the environment under the name, as coming from the node, telling the
// other subscribers of the name; an empty value removes the name.
void publishPickerValue(CompositeSettings& settings, const ViewData& node, const ContentProvider& contentProvider,
    std::string identifier, std::string displayName, PublishedValue value);

// Reports each of the node's events (through its variations) that fires on a changed value.
void trackValueChangedEvents(
    const Interactable& reporter, const ViewData& node, const ContentProvider& contentProvider);

} // namespace vitrane::ui
