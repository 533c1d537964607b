#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/reactive/Cancellable.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/controls/tests/ControlTesting.h"
#include "viewengine/controls/tests/PickerTesting.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/properties/PickerConfiguration.h"

// Multi-level picker fixtures: a page whose provider serves collections per item and whose
// journal hears the actions run and the events reported, and picker nodes over "items" with the
// sub-collection "sizes".
namespace twolevel {

class Page {
public:
    Page()
        : heard_(settings->changeStatePublisher.sink(
            [journal = journal](const vitrane::ui::CompositeSettings::ChangeStateMessage& message) {
                journal->push_back("action " + message.viewKey);
            }))
    {
        vitrane::ui::AnalyticsStub::shared().setTracker(tracker_);
    }
    ~Page() { vitrane::ui::AnalyticsStub::shared().setTracker(nullptr); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // The primary items, and the sub-items of each "item:sizes" entry.
    void items(const std::vector<std::string>& primary,
        const std::vector<std::pair<std::string, std::vector<std::string>>>& subItems = {}) const
    {
        provider->shared->collections["items"] = primary;
        for (const auto& [item, sizes] : subItems)
            provider->shared->collections[item + ":sizes"] = sizes;
    }
    std::string publishedText(const std::string& name) const
    {
        const auto* entry = settings->publishedValuesManager().publishedValue(name);
        const auto* text = entry ? entry->value.stringValue() : nullptr;
        return text ? *text : "<none>";
    }
    // Publishes as another view would.
    void publishFromElsewhere(const std::string& name, vitrane::ui::PublishedValue value) const
    {
        settings->publishedValuesManager().publish(
            {vitrane::ui::PublishDestination::runtime, name, "other", std::move(value), "elsewhere"}, nullptr, true);
    }
    // What reached the provider (every publication does) and the journal since the last call.
    std::vector<std::string> takePublished() const { return std::exchange(provider->shared->contentActions, {}); }
    controls::Journal takeJournal() const { return std::exchange(*journal, {}); }

    std::shared_ptr<controls::Journal> journal = std::make_shared<controls::Journal>();
    std::shared_ptr<vitrane::ui::CompositeSettings> settings = vitrane::ui::CompositeSettings::make();
    std::shared_ptr<pickers::ItemProvider> provider = std::make_shared<pickers::ItemProvider>();

private:
    std::shared_ptr<controls::JournalTracker> tracker_ = std::make_shared<controls::JournalTracker>(journal);
    platform::AnyCancellable heard_;
};

// A new multi-level picker node over "items", published as "size", with the sub-collection
// "sizes" unless told otherwise, the action "picked" and the value-changed event "changed".
inline std::shared_ptr<vitrane::ui::ViewData> picker(bool twoLevels = true)
{
    auto node = std::make_shared<vitrane::ui::ViewData>(vitrane::ui::ViewType::multiLevelPicker);
    node->setContent("items");
    node->setPickerConfiguration({"", "size", true, false});
    auto configuration = node->multiLevelPickerConfiguration();
    configuration.subCollectionIdentifier = twoLevels ? "sizes" : "";
    node->setMultiLevelPickerConfiguration(configuration);
    node->setActions({controls::action("picked")});
    node->setUserEvents({controls::userEvent(vitrane::ui::UserEventTrigger::valueChanged, "changed")});
    return node;
}

} // namespace twolevel
