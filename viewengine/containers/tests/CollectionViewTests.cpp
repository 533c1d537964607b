#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "testsupport/viewengine/NodeJson.h"
#include "viewengine/containers/CollectionView.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/CascadeAnimationModifier.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CascadeAnimationController.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/properties/CollectionViewConfiguration.h"
#include "viewengine/properties/GridViewConfiguration.h"

using namespace vitrane::ui;
using namespace std::chrono_literals;
namespace pui = platform::ui;

namespace {

std::string box(const std::string& id, double width, double height)
{
    return R"({"viewType": "vstack", "viewId": ")" + id + R"(", "width": )" + std::to_string(width) + R"(, "height": )"
        + std::to_string(height) + "}";
}

std::string node(const std::string& kind, const std::string& properties, const std::vector<std::string>& children = {})
{
    return testsupport::nodeJson(kind, properties, children);
}
const auto variation = testsupport::variationJson;
const auto decode = testsupport::decodedNode;

// A page under the page's store whose text nodes draw 50 x 20 and record the node and the scope
// of the provider they were built with, once per evaluation.
struct Page {
    struct Seen {
        const ViewData* node;
        foundation::UUID identifier;
        ContentProviderConfiguration scope;
    };

    explicit Page(const std::string& json, testsupport::FixedContent content = {}, pui::Size size = {400, 400})
        : root(decode(json))
        , provider(testsupport::FixedContentProvider::make(std::move(content)))
        , host(compositeView(root, provider), size, environment())
    {
        EXPECT_TRUE(testsupport::ui::pumpUntilIdle(host));
    }

    pui::EnvironmentValues environment()
    {
        builders->set(FactoryView::textContentView, [seen = seen](const ViewArguments& arguments) {
            seen->push_back({arguments.data.get(), arguments.data->identifier(),
                arguments.contentProvider->contentConfiguration()});
            return pui::View(pui::Color::red()).frame(50, 20);
        });
        return pui::EnvironmentValues().with<ViewBuildersKey>(builders).with<CompositeSettingsKey>(settings);
    }
    std::optional<pui::Rect> frame(const std::string& id) const { return host.frame(pui::ViewId(id)); }
    // The text nodes of the last evaluation of each, in order of their first evaluation.
    std::vector<Seen> texts() const
    {
        std::vector<Seen> out;
        for (const auto& each : *seen) {
            auto same = std::find_if(out.begin(), out.end(), [&](const Seen& s) { return s.node == each.node; });
            if (same == out.end())
                out.push_back(each);
            else
                *same = each;
        }
        return out;
    }

    std::shared_ptr<ViewBuilders> builders = std::make_shared<ViewBuilders>(*ViewBuilders::standard());
    std::shared_ptr<std::vector<Seen>> seen = std::make_shared<std::vector<Seen>>();
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
    std::shared_ptr<ViewData> root;
    std::shared_ptr<testsupport::FixedContentProvider> provider;
    pui::ViewHost host;
};

testsupport::FixedContent threeItems()
{
    testsupport::FixedContent content;
    content.collections["items"] = {"a", "b", "c"};
    content.collections["one"] = {"a"};
    content.productIdentifier = "P1";
    return content;
}

const std::string text = R"({"viewType": "text"})";

std::string collection(const std::string& properties, const std::vector<std::string>& children)
{
    return node("collectionView", properties, children);
}

} // namespace

TEST(CollectionViewConfiguration, UnknownLayoutsReadVerticalAndNonFiniteSpacingIsRefused)
{
    EXPECT_EQ(testsupport::decoded<CollectionViewConfiguration>(R"({"layout": "diagonal", "spacing": 4})").layout,
        CollectionViewConfiguration::Layout::vertical);
    EXPECT_EQ(testsupport::decoded<GridViewConfiguration>("{}"), GridViewConfiguration::defaultValue());
    GridViewConfiguration grid;
    grid.rowSpacing = std::nan("");
    EXPECT_NE(grid, GridViewConfiguration::defaultValue());
    EXPECT_TRUE(foundation::coding::encodeValue(grid).isFailure()) << "NaN is written, then refused";
}

TEST(CollectionView, EntriesRepeatTheTemplateInOrderWithScopedProviders)
{
    Page page(
        collection(R"("content": "items", "collectionViewConfiguration": {"spacing": 6, "useUniqueTemplates": false})",
            {text, box("empty", 10, 10)}),
        threeItems());
    const auto a = page.frame("a"), b = page.frame("b"), c = page.frame("c");
    ASSERT_TRUE(a && b && c) << page.host.description();
    EXPECT_DOUBLE_EQ(b->minY() - a->maxY(), 6);
    EXPECT_DOUBLE_EQ(c->minY() - b->maxY(), 6);
    EXPECT_DOUBLE_EQ(a->minX(), c->minX());
    EXPECT_FALSE(page.frame("empty"));

    const auto texts = page.texts();
    ASSERT_EQ(texts.size(), 1u) << "one shared template node";
    // Each evaluation of the shared template records its entry; the last three are the entries.
    ASSERT_GE(page.seen->size(), 3u);
    const std::vector<std::string> all{"a", "b", "c"};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& scope = (*page.seen)[page.seen->size() - 3 + i].scope;
        EXPECT_EQ(scope.itemIdentifier, all[i]);
        EXPECT_EQ(scope.allItemsIdentifiers, all);
        EXPECT_EQ(scope.productIdentifier, "P1");
    }
}

TEST(CollectionView, WithoutEntriesShowsTheEmptyViewOrNothing)
{
    Page withEmpty(collection(R"("content": "none")", {box("template", 10, 10), box("empty", 30, 30)}));
    EXPECT_TRUE(withEmpty.frame("empty"));
    EXPECT_FALSE(withEmpty.frame("template"));
    Page onlyTemplate(collection(R"("content": "none")", {box("template", 10, 10)}));
    EXPECT_TRUE(onlyTemplate.host.frames().empty()) << onlyTemplate.host.description();

    // A new node has its template and empty view.
    ViewData fresh(ViewType::collectionView);
    ASSERT_EQ(fresh.views().size(), 2u);
    EXPECT_EQ(fresh.views()[1]->name(), "Empty View");
}

TEST(CollectionView, StackFollowsLayoutAndLoneEntriesAnimatePastTheTop)
{
    Page row(collection(
        R"("content": "items", "collectionViewConfiguration": {"layout": "horizontal", "isLazy": true, "spacing": 6})",
        {text}));
    EXPECT_NE(row.host.description().find("LazyHStack(alignment: center, spacing: 6)"), std::string::npos)
        << row.host.description();
    Page column(collection(
        R"("content": "items", "pinLazyStackHeaders": true, "collectionViewConfiguration": {"isLazy": true})", {text}));
    EXPECT_NE(column.host.description().find("LazyVStack(alignment: leading, spacing: 0)"), std::string::npos)
        << column.host.description();

    auto provider = testsupport::FixedContentProvider::make();
    const CollectionEntries entries(decode(collection("", {text})), provider, CascadeAnimationController::make(0.1),
        std::make_shared<TemplateCache>(), false, true);
    EXPECT_TRUE(entries.entryCascade(1).animatePastTopThreshold());
    EXPECT_FALSE(entries.entryCascade(2).animatePastTopThreshold());
}

TEST(CollectionView, UniqueTemplatesAreFreshCopiesKeptUntilTheNodeChanges)
{
    const auto templateNode = node("vstack", "", {text});
    Page page(collection(
                  R"("content": "items", "collectionViewConfiguration": {"useUniqueTemplates": true})", {templateNode}),
        threeItems());
    const auto original = page.root->child(0);
    auto identifiersSeen = [&] {
        std::set<std::string> ids;
        for (const auto& each : page.texts()) {
            if (each.node != original->child(0).get())
                ids.insert(each.identifier.uuidString());
        }
        return ids;
    };
    const auto first = page.texts();
    ASSERT_EQ(first.size(), 3u);
    const auto firstIds = identifiersSeen();
    EXPECT_EQ(firstIds.size(), 3u) << "each copy's descendant has its own identifier";
    EXPECT_FALSE(firstIds.count(original->child(0)->identifier().uuidString()));

    // Evaluated again without a change of the node (the page's store announces one): the same copies.
    page.seen->clear();
    page.settings->sendObjectWillChange();
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(page.host));
    ASSERT_FALSE(page.seen->empty());
    for (const auto& each : page.texts())
        EXPECT_TRUE(firstIds.count(each.identifier.uuidString())) << "copies come from the cache";

    // A change of the node makes new copies.
    page.seen->clear();
    page.root->setName("changed");
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(page.host));
    const auto renewed = page.texts();
    ASSERT_EQ(renewed.size(), 3u);
    for (const auto& each : renewed)
        EXPECT_FALSE(firstIds.count(each.identifier.uuidString()));
}

TEST(CollectionView, NewSessionsDropCopiesOfEntriesThatLeft)
{
    auto content = threeItems();
    auto provider = testsupport::FixedContentProvider::make(content);
    auto cache = std::make_shared<TemplateCache>();
    const CollectionEntries entries(
        decode(collection(R"("content": "one")", {text})), provider, nullptr, cache, true, true);
    for (const char* gone : {"x", "y"})
        cache->viewDataCache[gone] = std::make_shared<ViewData>();
    const auto copy = entries.uniqueTemplate("a", {"a"});
    EXPECT_TRUE(cache->viewDataCache.count("x")) << "nothing stored while the body runs";
    ++cache->sessionId;
    const auto renewed = entries.uniqueTemplate("a", {"a"});
    EXPECT_NE(renewed, copy);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return cache->viewDataCacheSession == 1; }));
    EXPECT_EQ(cache->viewDataCache.size(), 1u);
    EXPECT_EQ(cache->viewDataCache.at("a"), renewed);
    EXPECT_EQ(entries.uniqueTemplate("a", {"a"}), renewed);
}

TEST(RepeatingView, EntriesBecomeSiblingsOfTheEnclosingStack)
{
    Page page(node("vstack", R"("spacing": 7)",
                  {node("repeatingView", R"("content": "items")", {text}), box("after", 10, 10)}),
        threeItems());
    const auto a = page.frame("a"), b = page.frame("b"), c = page.frame("c"), after = page.frame("after");
    ASSERT_TRUE(a && b && c && after) << page.host.description();
    EXPECT_DOUBLE_EQ(b->minY() - a->maxY(), 7);
    EXPECT_DOUBLE_EQ(c->minY() - b->maxY(), 7);
    EXPECT_DOUBLE_EQ(after->minY() - c->maxY(), 7);

    // Under an unscoped provider the entries' providers gain no product.
    Page alone(node("repeatingView", R"("content": "items")", {text}), threeItems());
    ASSERT_GE(alone.seen->size(), 3u);
    for (std::size_t i = alone.seen->size() - 3; i < alone.seen->size(); ++i) {
        EXPECT_FALSE((*alone.seen)[i].scope.productIdentifier);
        EXPECT_EQ((*alone.seen)[i].scope.allItemsIdentifiers, (std::vector<std::string>{"a", "b", "c"}));
    }

    Page empty(node("vstack", "", {node("repeatingView", R"("content": "none")", {text, box("empty", 10, 10)})}));
    EXPECT_TRUE(empty.frame("empty"));
}

TEST(RepeatingView, EntriesOfACascadingStackKeepItsSpacingAndComeInOneByOne)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    // Entries wait 100 points lower and come in a second apart, each jumping into place on its turn.
    const std::string cascade = R"("cascadeAnimationInfo": {"isEnabled": true, "startingYOffset": 100,
        "startingOpacity": 1, "bottomThreshold": 0, "delay": 1, "animationInfo": {"animationType": "none"}})";
    for (const bool cascading : {false, true}) {
        Page page(node("vstack", R"("spacing": 7)" + (cascading ? ", " + cascade : std::string()),
                      {node("repeatingView", R"("content": "items")", {text})}),
            threeItems());
        const auto a = page.frame("a"), b = page.frame("b"), c = page.frame("c");
        ASSERT_TRUE(a && b && c) << page.host.description();
        EXPECT_EQ(b->minY() - a->maxY(), 7) << cascading;
        EXPECT_EQ(c->minY() - b->maxY(), 7) << cascading;
        // Which entries are drawn at their places.
        const auto placed = [&] {
            const auto image = page.host.render();
            std::vector<bool> out;
            for (const auto& entry : {a, b, c})
                out.push_back(testsupport::ui::sameColor(
                    image.pixel(static_cast<int>(entry->midX()), static_cast<int>(entry->midY())), pui::Color::red()));
            return out;
        };
        if (!cascading) {
            EXPECT_EQ(placed(), (std::vector<bool>{true, true, true}));
            continue;
        }
        // Each run of the stack's controller releases the next entry only.
        EXPECT_EQ(placed(), (std::vector<bool>{false, false, false}));
        testsupport::ui::advanceClock(page.host, 100ms);
        EXPECT_EQ(placed(), (std::vector<bool>{true, false, false}));
        testsupport::ui::advanceClock(page.host, 1s);
        EXPECT_EQ(placed(), (std::vector<bool>{true, true, false}));
        testsupport::ui::advanceClock(page.host, 1s);
        EXPECT_EQ(placed(), (std::vector<bool>{true, true, true}));
    }
}

TEST(GridView, ChildrenBecomeCellsByIdentifierInColumns)
{
    std::vector<std::string> children;
    for (int i = 0; i < 5; ++i)
        children.push_back(box("c" + std::to_string(i), 40, 30));
    for (const bool holds : {true, false}) {
        Page page(
            node("gridView",
                R"("gridViewConfiguration": {"isLazy": false}, "variations": [)"
                    + variation(holds,
                        R"({"viewType": "gridView", "gridViewConfiguration": {"isLazy": false, "numberOfColumns": 3}})")
                    + "]",
                children),
            threeItems());
        const auto first = page.frame("c0");
        const auto third = page.frame("c2");
        ASSERT_TRUE(first && third) << page.host.description();
        EXPECT_EQ(third->minY() == first->minY(), holds) << "3 columns while the variation holds, else 2";
        for (const auto& child : page.root->views())
            EXPECT_TRUE(page.host.frame(pui::ViewId(child->identifier().uuidString()))) << "cells keyed by identifier";
    }

    Page cells(node("gridView", "", {text, text}), threeItems());
    const auto texts = cells.texts();
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& each : texts) {
        EXPECT_FALSE(each.scope.itemIdentifier);
        EXPECT_FALSE(each.scope.allItemsIdentifiers);
        EXPECT_EQ(each.scope.productIdentifier, "P1");
    }
}

TEST(GridView, ColumnCountsBelowOneShowNoCellsAndHugeOnesAllocateNothingPerColumn)
{
    for (const char* form : {R"("isLazy": true)", R"("isLazy": true, "layout": "horizontal")", R"("isLazy": false)",
             R"("isLazy": false, "layout": "horizontallyCentered")"}) {
        for (const long long columns : {0LL, -3LL, 1'000'000'000LL, std::numeric_limits<long long>::max()}) {
            Page page(node("gridView",
                R"("gridViewConfiguration": {)" + std::string(form) + R"(, "numberOfColumns": )"
                    + std::to_string(columns) + "}",
                {box("a", 40, 30), box("b", 40, 30)}));
            if (columns < 1) {
                EXPECT_FALSE(page.frame("a")) << form << " " << columns << "\n" << page.host.description();
            }
        }
    }
}
