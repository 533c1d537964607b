#include "viewengine/controls/PickerSupport.h"

#include <utility>

#include "viewengine/analytics/Interactable.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

std::shared_ptr<ContentProvider> itemContentProvider(
    const std::shared_ptr<ContentProvider>& provider, const std::string& item, std::vector<std::string> allItems)
{
    ContentProviderConfiguration configuration;
    configuration.itemIdentifier = item;
    configuration.allItemsIdentifiers = std::move(allItems);
    return provider->contentProvider(configuration, provider);
}

bool defaultSelectionChooses(std::string_view defaultSelection, std::string_view item)
{
    return defaultSelection == item
        || (defaultSelection.size() > item.size() && defaultSelection.starts_with(item)
            && defaultSelection[item.size()] == '.');
}

void publishPickerValue(CompositeSettings& settings, const ViewData& node, const ContentProvider& contentProvider,
    std::string identifier, std::string displayName, PublishedValue value)
{
    PublishedValueDescriptor descriptor;
    descriptor.destination = PublishDestination::environment;
    descriptor.identifier = std::move(identifier);
    descriptor.displayName = std::move(displayName);
    descriptor.value = std::move(value);
    descriptor.sourceViewIdentifier = node.identifier().uuidString();
    settings.publishedValuesManager().publish(descriptor, &contentProvider, true);
}

void trackValueChangedEvents(const Interactable& reporter, const ViewData& node, const ContentProvider& contentProvider)
{
    for (const auto& event : resolvedValue(node, &ViewData::userEvents, contentProvider))
        if (event.eventTrigger == UserEventTrigger::valueChanged)
            reporter.trackUserEvent(event, node, contentProvider);
}

} // namespace vitrane::ui
