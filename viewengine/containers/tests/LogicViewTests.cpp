#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "testsupport/viewengine/LogSinkCapture.h"
#include "viewengine/conditions/CompositeCondition.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/containers/ConditionalView.h"
#include "viewengine/containers/LocaleValueResolverView.h"
#include "viewengine/containers/ViewContextAdapter.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/properties/ConditionalViewConfiguration.h"

using namespace vitrane::ui;
namespace pui = platform::ui;

namespace {

// Conditions on bound content: "on" is bound, "off" is not.
std::string contentCondition(const std::string& identifier)
{
    return R"({"type": 0, "data": {"type": "content", "comparator": {"isAvailable": {}}, "value": ")" + identifier
        + R"("}})";
}

std::shared_ptr<ViewData> nodeFrom(const std::string& json)
{
    auto decoded = ViewData::decodeTree(json);
    EXPECT_TRUE(decoded.isSuccess()) << json;
    return decoded.isSuccess() ? decoded.value() : std::make_shared<ViewData>();
}

// A branch object; an empty condition or node is left out.
std::string branchJson(const std::string& name, const std::string& condition, const std::string& node)
{
    std::string json = R"({"name": ")" + name + R"(", "viewData": )" + (node.empty() ? "null" : node);
    if (!condition.empty())
        json += R"(, "condition": )" + contentCondition(condition);
    return json + "}";
}

std::string conditionalJson(const std::string& main, const std::vector<std::string>& additional,
    const std::string& otherwise, const std::string& properties = {})
{
    std::string json = R"({"viewType": "conditionalView", )" + properties
        + R"("conditionalViewConfiguration": {"mainIfConditionData": )" + main + R"(, "additionalConditionsData": [)";
    for (std::size_t i = 0; i < additional.size(); ++i)
        json += (i ? ", " : "") + additional[i];
    return json + R"(], "elseCaseData": )" + otherwise + "}}";
}

std::string named(const std::string& name)
{
    return R"({"viewType": "vstack", "name": ")" + name + R"("})";
}

testsupport::FixedContent onIsBound()
{
    testsupport::FixedContent content;
    content.texts = {{"on", "1"}};
    return content;
}

// A view tree shown under a page store, with the default view context unless one is given.
struct Shown {
    Shown(pui::View view, pui::Size size = {200, 200})
        : host(std::move(view), size, pui::EnvironmentValues().with<CompositeSettingsKey>(CompositeSettings::make()))
    {
        EXPECT_TRUE(testsupport::ui::pumpUntilIdle(host));
    }
    pui::Rect frame(const std::string& id) const
    {
        const auto found = host.frame(pui::ViewId(id));
        EXPECT_TRUE(found) << id << "\n" << host.description();
        return found.value_or(pui::Rect{});
    }
    pui::ViewHost host;
};

// A box the provider shows for custom nodes, with the published value name in force as its id.
pui::View contextNamedBox(const std::shared_ptr<ViewContextAdapter>& adapter)
{
    const auto name = adapter ? adapter->value<std::string>(ViewContextKey::publishedValueName) : std::nullopt;
    return pui::View(pui::Color::red()).frame(40, 20).id(name.value_or("none"));
}

} // namespace

TEST(ConditionalView, ChoosesTheFirstBranchThatHolds)
{
    struct Case {
        const char* what;
        std::string main;
        std::vector<std::string> additional;
        std::string otherwise;
        std::string expected; // the chosen node's name; empty for a blank node
    };
    const std::vector<Case> cases{
        {"main holds before later ones", branchJson("", "on", named("main")), {branchJson("", "on", named("second"))},
            branchJson("", "on", named("else")), "main"},
        {"main without condition", branchJson("", "", named("main")), {branchJson("", "on", named("second"))},
            branchJson("", "on", named("else")), "second"},
        {"nothing holds, else without condition", branchJson("", "off", named("main")),
            {branchJson("", "off", named("second"))}, branchJson("", "", named("else")), ""},
        {"the chosen branch has no node", branchJson("", "on", ""), {branchJson("", "on", named("second"))},
            branchJson("", "on", named("else")), ""},
    };
    const auto provider = testsupport::FixedContentProvider::make(onIsBound());
    for (const auto& each : cases) {
        const auto node = nodeFrom(conditionalJson(each.main, each.additional, each.otherwise));
        const auto chosen = ConditionalView::selectedViewData(*node, *provider);
        ASSERT_TRUE(chosen) << each.what;
        EXPECT_EQ(chosen->name(), each.expected) << each.what;
        if (each.expected.empty()) {
            EXPECT_EQ(chosen->viewType(), ViewType::empty) << each.what;
        }
    }

    const ViewData fresh(ViewType::conditionalView);
    EXPECT_EQ(ConditionalView::selectedViewData(fresh, *provider)->name(), "Default View");
}

TEST(ConditionalView, ShowsTheChosenNodeInsideTheConditionalNodesBehaviour)
{
    const auto box = [](const std::string& id, int height) {
        return R"({"viewType": "vstack", "viewId": ")" + id + R"(", "width": 40, "height": )" + std::to_string(height)
            + "}";
    };
    const auto conditional = nodeFrom(conditionalJson(branchJson("", "off", box("main", 10)), {},
        branchJson("", "on", box("else", 30)), R"("padding": {"allAroundPadding": 10}, )"));
    auto page = nodeFrom(R"({"viewType": "vstack", "spacing": 0, "views": [)" + box("top", 10) + "]}");
    page->setViews({page->views()[0], conditional});
    Shown shown(compositeView(page, testsupport::FixedContentProvider::make(onIsBound())));
    const auto top = shown.frame("top");
    const auto chosen = shown.frame("else");
    EXPECT_EQ(chosen.height(), 30);
    EXPECT_EQ(chosen.minY() - top.maxY(), 10) << "the conditional node's padding";
    EXPECT_FALSE(shown.host.frame(pui::ViewId("main")));

    // A change of the branches shows at once.
    auto configuration = conditional->conditionalViewConfiguration();
    std::swap(configuration.mainIfConditionData.condition, configuration.elseCaseData.condition);
    conditional->setConditionalViewConfiguration(configuration);
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(shown.host));
    EXPECT_EQ(shown.frame("main").height(), 10);
    EXPECT_FALSE(shown.host.frame(pui::ViewId("else")));
}

TEST(ConditionalViewConfiguration, BranchesWithoutNodeSurviveSavingAndReading)
{
    const auto node = nodeFrom(conditionalJson(
        branchJson("first", "on", ""), {branchJson("", "off", named("x"))}, branchJson("last", "", named("y"))));
    ASSERT_EQ(node->conditionalViewConfiguration().mainIfConditionData.name, "first");
    const auto saved = node->asData();
    ASSERT_TRUE(saved);
    const auto read = nodeFrom(*saved);
    EXPECT_EQ(read->conditionalViewConfiguration(), node->conditionalViewConfiguration());
    EXPECT_FALSE(read->conditionalViewConfiguration().mainIfConditionData.viewData);

    // A branch without a name reads with the empty one; without the node's key it still fails the
    // whole configuration, and the node keeps its default.
    const auto unnamed = nodeFrom(conditionalJson(R"({"viewData": null})", {}, branchJson("last", "", named("y"))));
    EXPECT_EQ(unnamed->conditionalViewConfiguration().mainIfConditionData.name, "");
    EXPECT_EQ(unnamed->conditionalViewConfiguration().elseCaseData.name, "last");
    const auto broken = nodeFrom(conditionalJson(R"({"name": "first"})", {}, branchJson("last", "", named("y"))));
    EXPECT_EQ(broken->conditionalViewConfiguration(), ConditionalViewConfiguration{});

    // Branches differing only by name are unequal but hash alike.
    const auto& branch = node->conditionalViewConfiguration().additionalConditionsData.front();
    auto renamed = branch;
    renamed.name = "other";
    EXPECT_NE(renamed, branch);
    EXPECT_EQ(renamed.hashValue(), branch.hashValue());
}

TEST(ConditionalViewConfigurator, EditsTheBranchesOfANode)
{
    // Insertion: at the count appends; out of range changes nothing.
    struct Insertion {
        std::size_t existing;
        std::ptrdiff_t index;
        std::size_t expected;
    };
    for (const auto& each : std::vector<Insertion>{{0, 0, 1}, {1, 1, 2}, {1, 2, 1}, {1, -1, 1}, {2, 0, 3}}) {
        ViewData node(ViewType::conditionalView);
        for (std::size_t i = 0; i < each.existing; ++i)
            ConditionalViewConfigurator::insertAdditionalCondition(node, 0);
        ConditionalViewConfigurator::insertAdditionalCondition(node, each.index);
        const auto& additional = node.conditionalViewConfiguration().additionalConditionsData;
        ASSERT_EQ(additional.size(), each.expected) << each.existing << " at " << each.index;
        EXPECT_EQ(additional.back().viewData->name(), "View");
        EXPECT_TRUE(additional.back().viewData->isAutoGenerated());
        EXPECT_FALSE(additional.back().condition);
    }

    // An old branch equal to main and to an additional one: only main changes.
    const auto shared = std::make_shared<ViewData>(ViewType::vstack);
    ConditionalViewData old;
    old.name = "same";
    old.viewData = shared;
    old.condition = ConditionExpression(Condition::any());
    ViewData node(ViewType::conditionalView);
    auto configuration = node.conditionalViewConfiguration();
    configuration.mainIfConditionData = old;
    configuration.additionalConditionsData = {old};
    node.setConditionalViewConfiguration(configuration);
    ConditionalViewData replacement;
    replacement.name = "new";
    replacement.condition = ConditionExpression(Condition::never());
    ConditionalViewConfigurator::updateCondition(old, replacement, node);
    const auto updated = node.conditionalViewConfiguration();
    EXPECT_EQ(updated.mainIfConditionData.name, "new");
    EXPECT_EQ(updated.mainIfConditionData.viewData, shared) << "the node stays";
    EXPECT_EQ(updated.additionalConditionsData.front(), old);

    // Clearing keeps the node; removal takes every equal additional branch.
    ConditionalViewConfigurator::clearCondition(updated.mainIfConditionData, node);
    EXPECT_EQ(node.conditionalViewConfiguration().mainIfConditionData.name, "");
    EXPECT_FALSE(node.conditionalViewConfiguration().mainIfConditionData.condition);
    EXPECT_EQ(node.conditionalViewConfiguration().mainIfConditionData.viewData, shared);
    ConditionalViewConfigurator::removeAdditionalCondition(old, node);
    EXPECT_TRUE(node.conditionalViewConfiguration().additionalConditionsData.empty());

    // No match: logged as an error, nothing changes.
    testsupport::LogSinkCapture log;
    const auto before = node.conditionalViewConfiguration();
    ConditionalViewConfigurator::updateCondition(old, replacement, node);
    EXPECT_EQ(node.conditionalViewConfiguration(), before);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, LogType::error);
    EXPECT_EQ(entries[0].message.rfind("Conditional view not found: ", 0), 0u) << entries[0].message;
    EXPECT_EQ(entries[0].function, "updateCondition(_:with:in:)");
}

TEST(ViewContextAdapter, AnswersOnlyWhatDiffersFromTheDefaultAndOfTheAskedType)
{
    const auto& fallback = *ViewContextAdapter::defaultAdapter();
    EXPECT_FALSE(fallback.value<std::string>(ViewContextKey::publishedValueName));
    EXPECT_FALSE(fallback.value<CompositeCondition>(ViewContextKey::disablePickerOptionCondition));
    EXPECT_EQ(ViewContextAdapterKey::defaultValue(), ViewContextAdapter::defaultAdapter());

    ViewContext context;
    context.publishedValueName = "choice";
    context.disablePickerOptionCondition.condition.isGrouped = false;
    const ViewContextAdapter adapter(context);
    EXPECT_EQ(adapter.value<std::string>(ViewContextKey::publishedValueName), "choice");
    EXPECT_FALSE(adapter.value<int>(ViewContextKey::publishedValueName));
    const auto condition = adapter.value<CompositeCondition>(ViewContextKey::disablePickerOptionCondition);
    ASSERT_TRUE(condition) << "an ungrouped default differs from the default";
    EXPECT_FALSE(condition->isGrouped);

    // A context that lacks a key is refused whole; the node keeps its default.
    const auto node = nodeFrom(R"({"viewType": "context", "viewContext": {"publishedValueName": "x"}})");
    EXPECT_EQ(node->viewContext(), ViewContext::defaultValue());
}

TEST(ContextView, ChildrenJoinTheEnclosingStackAndSeeOnlyTheNearestContext)
{
    const auto contextJson = [](const std::string& name, const std::string& children, const std::string& extra = {}) {
        return R"({"viewType": "context", "viewContext": {"publishedValueName": ")" + name
            + R"(", "disablePickerOptionCondition": {"conditionName": "", "condition": {"joiner": "and", )"
              R"("conditions": [], "isGrouped": true}}})"
            + extra + R"(, "views": [)" + children + "]}";
    };
    const std::string custom = R"({"viewType": "custom"})";
    const std::string holdingVariation = R"(, "variations": [{"name": "v", "condition": )" + contentCondition("on")
        + R"(, "data": )" + contextJson("varied", "") + "}]";
    // Outer context "outer" around: a custom node, an inner context with an empty name around a
    // custom node, and a context whose variation holds around a custom node.
    const auto page = nodeFrom(R"({"viewType": "vstack", "spacing": 0, "views": [)"
        + contextJson(
            "outer", custom + ", " + contextJson("", custom) + ", " + contextJson("plain", custom, holdingVariation))
        + "]}");
    auto content = onIsBound();
    content.complexView = [](const std::shared_ptr<ViewData>&, const std::shared_ptr<CompositeSettings>& settings,
                              const std::shared_ptr<ViewContextAdapter>& adapter) {
        EXPECT_TRUE(settings);
        return contextNamedBox(adapter);
    };
    Shown shown(compositeView(page, testsupport::FixedContentProvider::make(content)));
    const auto outer = shown.frame("outer");
    const auto inner = shown.frame("none");
    const auto varied = shown.frame("varied");
    EXPECT_FALSE(shown.host.frame(pui::ViewId("plain")));
    EXPECT_EQ(inner.minY(), outer.maxY()) << "rows of the enclosing stack";
    EXPECT_EQ(varied.minY(), inner.maxY());
    EXPECT_EQ(outer.minX(), inner.minX());
}

TEST(CustomView, ShowsTheProvidersViewInsideTheNodesBehaviour)
{
    for (const char* kind : {"custom", "view", "page"}) {
        const auto page = nodeFrom(std::string(R"({"viewType": "vstack", "spacing": 0, "views": [{"viewType": ")")
            + kind + R"(", "content": "carousel", "padding": {"allAroundPadding": 10}}, )"
            + R"({"viewType": "vstack", "viewId": "below", "width": 40, "height": 10}]})");
        auto content = testsupport::FixedContent();
        content.complexView = [](const std::shared_ptr<ViewData>& node, const std::shared_ptr<CompositeSettings>&,
                                  const std::shared_ptr<ViewContextAdapter>& adapter) {
            EXPECT_EQ(adapter, ViewContextAdapter::defaultAdapter());
            return pui::View(pui::Color::red()).frame(40, 20).id(node->content());
        };
        Shown shown(compositeView(page, testsupport::FixedContentProvider::make(content)));
        const auto provided = shown.frame("carousel");
        EXPECT_EQ(provided.height(), 20) << kind;
        EXPECT_EQ(shown.frame("below").minY() - provided.maxY(), 10) << kind << ": the node's padding";
    }
}

TEST(LocaleValueResolverView, PublishesChangedContentOnceUnderItsName)
{
    const auto resolver = [](const std::string& properties) {
        return nodeFrom(R"({"viewType": "localeValueResolver")" + properties + "}");
    };
    auto content = onIsBound();
    content.localizedTexts = {{"en", {{"title", "Hello"}, {"varied", "Hi"}}}, {"fr", {{"title", "Bonjour"}}}};
    const auto provider = testsupport::FixedContentProvider::make(content);
    const auto& published = provider->log().publishedValues;

    const auto empty = resolver("");
    Shown nothing(pui::makeView<LocaleValueResolverView>(empty, provider));
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(nothing.host.frames().empty());

    const auto unnamed = resolver(R"(, "content": "title")");
    Shown shown(pui::makeView<LocaleValueResolverView>(unnamed, provider));
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].first, unnamed->identifier().uuidString());
    EXPECT_TRUE(std::none_of(published[0].first.begin(), published[0].first.end(), [](char c) {
        return c >= 'a' && c <= 'z';
    })) << published[0].first;
    EXPECT_EQ(published[0].second.size(), 2u);

    // Evaluating an unchanged node again publishes nothing: publications announce new content,
    // which evaluates the page again.
    shown.host.setRoot(pui::makeView<LocaleValueResolverView>(unnamed, provider));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(shown.host));
    EXPECT_EQ(published.size(), 1u);
    unnamed->setPublishedValueName("greeting");
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(shown.host));
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1].first, "greeting");

    const auto varied = resolver(R"(, "content": "title", "publishedValueName": "n", "variations": [)"
                                 R"({"name": "v", "condition": )"
        + contentCondition("on") + R"(, "data": {"viewType": "localeValueResolver", "content": "varied"}}])");
    Shown variation(pui::makeView<LocaleValueResolverView>(varied, provider));
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[2].second.size(), 1u);
    EXPECT_EQ(published[2].second[0].at("value"), "Hi");

    const ViewData fresh(ViewType::localeValueResolver);
    ASSERT_EQ(fresh.views().size(), 1u);
    EXPECT_EQ(fresh.views()[0]->name(), "Locale Value Resolver");
    EXPECT_EQ(fresh.views()[0]->viewType(), ViewType::vstack);
    EXPECT_TRUE(fresh.views()[0]->isAutoGenerated());
}
