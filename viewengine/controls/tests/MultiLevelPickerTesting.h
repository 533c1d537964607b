#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "viewengine/controls/tests/ControlTesting.h"
#include "viewengine/controls/tests/PickerTesting.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/properties/PickerConfiguration.h"

// Multi-level picker fixtures: a page whose provider serves collections per item and whose
// journal hears the actions run and the events reported, and picker nodes over "items" with the
// sub-collection "sizes".
namespace twolevel {

class Page : public controls::PageJournal {
public:
    // A stack node is a 100 x 40 block named after the node and the item its provider serves:
    // "Default:shirt" is the default template drawn for the item "shirt".
    Page()
        : builders(controls::controlBuilders([](const vitrane::ui::ViewArguments& arguments) {
            const auto item = arguments.contentProvider->contentConfiguration().itemIdentifier;
            return platform::ui::View(platform::ui::Color::red())
                .frame(100, 40)
                .id(arguments.data->name() + ":" + item.value_or(""));
        }))
    {
    }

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

    // The view of the node as the factory makes it, in the page, inside a presentation whose
    // dismissal the journal hears.
    platform::ui::View factoryView(const std::shared_ptr<vitrane::ui::ViewData>& node) const
    {
        const platform::ui::Binding<bool> presented([] { return true; },
            [journal = journal](bool shown) { journal->push_back(shown ? "present" : "dismiss"); });
        return vitrane::ui::viewFactory(node, provider)
            .environment<vitrane::ui::ViewPresentationBindingKey>(presented)
            .environment<vitrane::ui::CompositeSettingsKey>(settings)
            .environment<vitrane::ui::ViewBuildersKey>(builders);
    }

    std::shared_ptr<pickers::ItemProvider> provider = std::make_shared<pickers::ItemProvider>();
    std::shared_ptr<const vitrane::ui::ViewBuilders> builders;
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
