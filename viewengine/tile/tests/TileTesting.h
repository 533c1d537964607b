#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/reactive/Cancellable.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/actions/Action.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/controls/tests/ControlTesting.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"

// What the tests of the tile view share: a tile node whose parts carry display names, and a page
// whose journal hears, in order, reported events (a page load with the page it names), actions
// run and publications of the tile selection. Events, actions and variations are made as the
// controls' tests make them.
namespace tile {

using Journal = std::vector<std::string>;
using SubView = vitrane::ui::BentoViewDataConfigurator::SubView;

// A tile node as made in code, its parts given display names ("Top", "Bottom", "Tile n",
// "Overlay n"): display names name the pages and the selection.
inline std::shared_ptr<vitrane::ui::ViewData> tileNode()
{
    using vitrane::ui::BentoViewDataConfigurator;
    auto node = std::make_shared<vitrane::ui::ViewData>(vitrane::ui::ViewType::bentoView);
    BentoViewDataConfigurator::node(SubView::topAccessory(), *node)->setDisplayName("Top");
    BentoViewDataConfigurator::node(SubView::bottomAccessory(), *node)->setDisplayName("Bottom");
    for (int i = 0; i < 3; ++i) {
        const auto number = std::to_string(i + 1);
        BentoViewDataConfigurator::node(SubView::tile(i), *node)->setDisplayName("Tile " + number);
        BentoViewDataConfigurator::node(SubView::overlay(i), *node)->setDisplayName("Overlay " + number);
    }
    return node;
}

inline std::string selectionIdentifier(const vitrane::ui::ViewData& node)
{
    return "bentoView-" + node.identifier().uuidString() + ".selectedTile";
}

class Page {
public:
    explicit Page(std::shared_ptr<vitrane::ui::ViewData> tiles = tileNode())
        : node(std::move(tiles))
        , heard_(settings->changeStatePublisher.sink(
              [journal = journal](const vitrane::ui::CompositeSettings::ChangeStateMessage& message) {
                  journal->push_back("action " + message.viewKey);
              }))
    {
        vitrane::ui::AnalyticsStub::shared().setTracker(tracker_);
        settings->publishedValuesManager().subscribe(
            selectionIdentifier(*node), "journal", [journal = journal](const vitrane::ui::PublishedValueDescriptor& d) {
                const auto* text = d.value.stringValue();
                journal->push_back("selection " + (text ? *text : std::string()));
            });
    }
    ~Page() { vitrane::ui::AnalyticsStub::shared().setTracker(nullptr); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // The published selection; empty when there is none.
    std::string selection() const
    {
        const auto* published = settings->publishedValuesManager().publishedValue(selectionIdentifier(*node));
        const auto* text = published ? published->value.stringValue() : nullptr;
        return text ? *text : std::string();
    }
    // The names of the pages on the stack, modal ones marked with "*".
    std::vector<std::string> pages() const
    {
        std::vector<std::string> names;
        for (const auto& page : settings->pagePresentationState().pages())
            names.push_back(page.name + (page.isModal ? "*" : ""));
        return names;
    }

    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::shared_ptr<vitrane::ui::ViewData> node;
    std::shared_ptr<vitrane::ui::CompositeSettings> settings = vitrane::ui::CompositeSettings::make();
    std::shared_ptr<testsupport::FixedContentProvider> provider = testsupport::FixedContentProvider::make();

private:
    std::shared_ptr<controls::PageLoadTracker> tracker_ = std::make_shared<controls::PageLoadTracker>(journal);
    platform::AnyCancellable heard_;
};

} // namespace tile
