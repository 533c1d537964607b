#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/reactive/Cancellable.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/actions/Action.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/StandardViews.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"

// What the tests of the controls share: one journal of everything a tap causes, in order (content
// actions, dismissals, pops, reported events, actions run), a provider whose texts can change,
// and builders that draw stack nodes as coloured blocks named after their nodes.
namespace controls {

using Journal = std::vector<std::string>;

class JournalProvider final : public testsupport::FixedContentProvider {
public:
    explicit JournalProvider(std::shared_ptr<Journal> journal)
        : journal_(std::move(journal))
    {
    }
    std::map<std::string, std::string, std::less<>> texts;

    std::string text(
        std::string_view binding, const vitrane::ui::ViewData&, const vitrane::ui::StateProperties&) const override
    {
        const auto found = texts.find(binding);
        return found == texts.end() ? std::string() : found->second;
    }
    void performContentAction(const vitrane::ui::ContentAction& action) const override
    {
        journal_->push_back("content " + action.propertyName);
    }

private:
    std::shared_ptr<Journal> journal_;
};

class JournalTracker final : public vitrane::ui::EventTracker {
public:
    explicit JournalTracker(std::shared_ptr<Journal> journal)
        : journal_(std::move(journal))
    {
    }
    void track(const vitrane::ui::Event& event) override
    {
        journal_->push_back("event " + std::string(event.eventName()));
    }

private:
    std::shared_ptr<Journal> journal_;
};

// Hears events as the journal tracker does, adding the page a page load names as previous.
class PageLoadTracker final : public vitrane::ui::EventTracker {
public:
    explicit PageLoadTracker(std::shared_ptr<Journal> journal)
        : journal_(std::move(journal))
    {
    }
    void track(const vitrane::ui::Event& event) override
    {
        std::string line = "event " + std::string(event.eventName());
        for (const auto& value : event.eventValues())
            if (value.name == "previousPage")
                line += " previousPage=" + value.value;
        journal_->push_back(line);
    }

private:
    std::shared_ptr<Journal> journal_;
};

inline vitrane::ui::UserEvent userEvent(vitrane::ui::UserEventTrigger trigger, std::string name)
{
    vitrane::ui::UserEvent event;
    event.eventTrigger = trigger;
    event.setEventName(std::move(name));
    return event;
}

inline vitrane::ui::ContentAction contentAction(std::string name)
{
    vitrane::ui::ContentAction action;
    action.propertyName = std::move(name);
    return action;
}

// An action whose run the journal hears as "action <key>".
inline vitrane::ui::Action action(std::string key)
{
    vitrane::ui::Action made;
    made.action = vitrane::ui::Action::ActionType::changeState;
    made.key = std::move(key);
    return made;
}

inline std::shared_ptr<vitrane::ui::ViewData> block(const std::string& name)
{
    auto node = std::make_shared<vitrane::ui::ViewData>(vitrane::ui::ViewType::vstack);
    node->setName(name);
    return node;
}

// Adds a variation that holds and sets what `change` sets.
inline void vary(vitrane::ui::ViewData& node, const std::function<void(vitrane::ui::ViewData&)>& change)
{
    auto varied = std::make_shared<vitrane::ui::ViewData>();
    change(*varied);
    auto variations = node.variations();
    variations.emplace_back("varied", vitrane::ui::Condition::any(), std::move(varied));
    node.setVariations(std::move(variations));
}

// The store and the journal of a test page: the journal hears the store's change-state requests
// (the actions run) and the events reported through the analytics front.
class PageJournal {
public:
    PageJournal()
        : heard_(settings->changeStatePublisher.sink(
            [journal = journal](const vitrane::ui::CompositeSettings::ChangeStateMessage& message) {
                journal->push_back("action " + message.viewKey);
            }))
    {
        vitrane::ui::AnalyticsStub::shared().setTracker(tracker_);
    }
    ~PageJournal() { vitrane::ui::AnalyticsStub::shared().setTracker(nullptr); }
    PageJournal(const PageJournal&) = delete;
    PageJournal& operator=(const PageJournal&) = delete;

    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::shared_ptr<vitrane::ui::CompositeSettings> settings = vitrane::ui::CompositeSettings::make();

private:
    std::shared_ptr<JournalTracker> tracker_ = std::make_shared<JournalTracker>(journal);
    platform::AnyCancellable heard_;
};

// The builders of the controls, with stack nodes drawn by `stack`.
inline std::shared_ptr<const vitrane::ui::ViewBuilders> controlBuilders(vitrane::ui::ViewBuilders::Builder stack)
{
    auto made = std::make_shared<vitrane::ui::ViewBuilders>();
    vitrane::ui::registerControlViews(*made);
    made->set(vitrane::ui::FactoryView::vstackView, std::move(stack));
    return made;
}

// A page with its journal, the provider and the builders.
class Page : public PageJournal {
public:
    // A stack node is a red block named after its node: 100 x 40, or 100 x 60 for a
    // "description".
    Page()
        : provider(std::make_shared<JournalProvider>(journal))
        , builders(controlBuilders([](const vitrane::ui::ViewArguments& arguments) {
            const std::string& name = arguments.data->name();
            return platform::ui::View(platform::ui::Color::red()).frame(100, name == "description" ? 60 : 40).id(name);
        }))
    {
    }

    // The view placed in the page: its store and builders in the environment.
    platform::ui::View placed(const platform::ui::View& view) const
    {
        return view.environment<vitrane::ui::CompositeSettingsKey>(settings).environment<vitrane::ui::ViewBuildersKey>(
            builders);
    }
    // The view of the node as the factory makes it, placed in the page.
    platform::ui::View factoryView(const std::shared_ptr<vitrane::ui::ViewData>& node) const
    {
        return placed(vitrane::ui::viewFactory(node, provider));
    }

    std::shared_ptr<JournalProvider> provider;
    std::shared_ptr<const vitrane::ui::ViewBuilders> builders;
};

} // namespace controls
