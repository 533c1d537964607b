#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/coding/Coding.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/ViewDataTypes.h"

using namespace vitrane::ui;

namespace {

std::shared_ptr<ViewData> named(const std::string& name, ViewDataList views = {})
{
    auto node = std::make_shared<ViewData>();
    node->setName(name);
    node->setViews(std::move(views));
    return node;
}

std::vector<std::string> visitedNames(const ViewData& root)
{
    std::vector<std::string> names;
    root.visitDescendants([&](ViewData& node) { names.push_back(node.name()); });
    return names;
}

std::string nameOf(const std::optional<ViewData::DescendantMatch>& found)
{
    return found ? found->match->name() : "(none)";
}

// A node holding children in the first list (views), in a later plain list (buttonViews), in the
// alert and in the conditional branches, and a variation whose node holds children of its own.
std::shared_ptr<ViewData> mixedTree()
{
    auto root = named("root", {named("a", {named("a1")}), named("b")});
    root->setButtonViews({named("button")});
    AlertInfo alert;
    alert.titleViewData = {named("alert title")};
    alert.primaryButtonViewData = {named("alert button")};
    root->setAlertInfo(alert);
    ConditionalViewConfiguration branches;
    branches.mainIfConditionData.viewData = named("if");
    branches.additionalConditionsData = {ConditionalViewData{}};
    branches.elseCaseData.viewData = named("else");
    root->setConditionalViewConfiguration(branches);
    root->setVariations({ViewDataVariation("variation", Condition::any(), named("variation node", {named("v1")}))});
    return root;
}

} // namespace

TEST(ViewDataWalkTests, ANodeWithoutChildrenGivesNothing)
{
    const ViewData leaf;
    int visits = 0;
    leaf.visitDescendants([&](ViewData&) { ++visits; });
    leaf.visitChildren([&](ViewData&) { ++visits; });
    EXPECT_EQ(visits, 0);
    int lists = 0;
    leaf.forEachChildList([&](const ViewDataList& children) {
        EXPECT_TRUE(children.empty());
        ++lists;
    });
    EXPECT_EQ(lists, 22);
    EXPECT_TRUE(leaf.allChildViews().empty());
    EXPECT_FALSE(leaf.firstDescendant([](const ViewData&) { return true; }));
    EXPECT_FALSE(leaf.descendant(leaf.identifier().uuidString()));
    EXPECT_EQ(leaf.parent(leaf), nullptr);
    EXPECT_FALSE(leaf.containsDescendant(leaf));
}

TEST(ViewDataWalkTests, AWalkReachesEveryChildListButNeverVariations)
{
    const auto root = mixedTree();
    // Each node before its children; the lists in key-path order; the empty else-if branch adds
    // nothing.
    EXPECT_EQ(visitedNames(*root),
        (std::vector<std::string>{"a", "a1", "b", "button", "alert button", "alert title", "if", "else"}));

    std::vector<std::string> children;
    root->visitChildren([&](ViewData& node) { children.push_back(node.name()); });
    EXPECT_EQ(children, (std::vector<std::string>{"a", "b", "button", "alert button", "alert title", "if", "else"}));
    EXPECT_EQ(root->allChildViews().size(), 7u);

    const auto elseBranch
        = root->descendant(root->conditionalViewConfiguration().elseCaseData.viewData->identifier().uuidString());
    ASSERT_TRUE(elseBranch);
    EXPECT_EQ(elseBranch->parent, root.get());
    const auto& variationNode = *root->variations()[0].data;
    EXPECT_FALSE(root->containsDescendant(variationNode));
    EXPECT_FALSE(root->containsDescendant(*variationNode.views()[0]));
    EXPECT_FALSE(root->firstDescendant([](const ViewData& node) { return node.name() == "v1"; }));
}

TEST(ViewDataWalkTests, ASharedChildIsReachedOncePerPlaceThatHoldsIt)
{
    const auto shared = named("shared", {named("below")});
    const auto root = named("root", {shared, named("other", {shared})});
    root->setSheetviews({shared});
    EXPECT_EQ(visitedNames(*root),
        (std::vector<std::string>{"shared", "below", "other", "shared", "below", "shared", "below"}));
    const auto all = root->allChildViews();
    EXPECT_EQ(std::count(all.begin(), all.end(), shared), 2);
}

TEST(ViewDataWalkTests, AWalkFollowsChildrenTheBodyGivesAndKeepsTheListsItAlreadyRead)
{
    const auto root = named("root", {named("a"), named("b")});
    std::vector<std::string> names;
    root->visitDescendants([&](ViewData& node) {
        names.push_back(node.name());
        if (node.name() == "a") {
            node.setViews({named("given to a")});
            // The list being walked was read already: this change is not followed.
            root->setViews({named("replacement")});
        }
    });
    EXPECT_EQ(names, (std::vector<std::string>{"a", "given to a", "b"}));
}

TEST(ViewDataWalkTests, AFailingBodyEndsTheWalk)
{
    const auto root = named("root", {named("first", {named("second")}), named("third"), named("fourth")});
    int calls = 0;
    const auto error = root->visitDescendantsThrowing([&](ViewData& node) -> ViewData::Failable {
        if (++calls == 3)
            return foundation::AnyError(std::runtime_error("sealing failed"));
        node.setContent("sealed");
        return std::nullopt;
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "sealing failed");
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(root->views()[0]->content(), "sealed");
    EXPECT_EQ(root->views()[0]->views()[0]->content(), "sealed");
    EXPECT_EQ(root->views()[1]->content(), "");
    EXPECT_FALSE(root->visitDescendantsThrowing([](ViewData&) { return ViewData::Failable(); }));

    int lists = 0;
    const auto listError = root->forEachChildListThrowing([&](const ViewDataList&) -> ViewData::Failable {
        if (++lists == 2)
            return foundation::AnyError(std::runtime_error("stop"));
        return std::nullopt;
    });
    EXPECT_TRUE(listError);
    EXPECT_EQ(lists, 2);
}

TEST(ViewDataSearchTests, TheFirstListWinsAndWithinItADirectChildWins)
{
    // "match" appears as a direct child of views, deeper under views and directly in buttonViews.
    const auto root = named("root", {named("x", {named("match", {named("deep")})}), named("match")});
    root->setButtonViews({named("match")});
    const auto isMatch = [](const ViewData& node) { return node.name() == "match"; };

    const auto found = root->firstDescendant(isMatch);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->match, root->views()[1]);
    EXPECT_EQ(found->parent, root.get());

    // Without the direct child, the deeper node under views still comes before buttonViews.
    root->setViews({root->views()[0]});
    const auto deeper = root->firstDescendant(isMatch);
    ASSERT_TRUE(deeper);
    EXPECT_EQ(deeper->parent, root->views()[0].get());
    EXPECT_EQ(nameOf(root->firstDescendant([](const ViewData& node) { return node.name() == "deep"; })), "deep");
}

TEST(ViewDataSearchTests, IdentifiersAreFoundByTheirExactUpperCaseText)
{
    const auto target = named("target");
    const auto middle = named("middle", {target});
    const auto root = named("root", {middle});
    auto text = target->identifier().uuidString();

    const auto found = root->descendant(text);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->match, target);
    EXPECT_EQ(found->parent, middle.get());
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_FALSE(root->descendant(text));
    EXPECT_FALSE(root->descendant("not an identifier"));
    // The receiver is never tested.
    EXPECT_FALSE(root->descendant(root->identifier().uuidString()));

    EXPECT_EQ(target->parent(*root), middle.get());
    EXPECT_EQ(middle->parent(*root), root.get());
    EXPECT_EQ(root->parent(*root), nullptr);
    EXPECT_TRUE(root->containsDescendant(*target));
    EXPECT_FALSE(middle->containsDescendant(*root));

    // Identity in data: a decoded copy of the target counts as the target.
    const auto copy
        = foundation::coding::decode<std::shared_ptr<ViewData>>(foundation::coding::encode(*target).value());
    ASSERT_TRUE(copy.isSuccess());
    EXPECT_TRUE(root->containsDescendant(*copy.value()));
    EXPECT_EQ(copy.value()->parent(*root), middle.get());
}

TEST(ViewDataSearchTests, ACopiedSubtreeTakesFreshIdentifiersThroughAWalk)
{
    const auto original = mixedTree();
    const auto copy
        = foundation::coding::decode<std::shared_ptr<ViewData>>(foundation::coding::encode(*original).value()).value();
    copy->assignNewIdentifier();
    copy->visitDescendants([](ViewData& node) { node.assignNewIdentifier(); });

    EXPECT_FALSE(original->containsDescendant(*copy));
    copy->visitDescendants([&](ViewData& node) {
        EXPECT_FALSE(original->containsDescendant(node)) << node.name();
        EXPECT_NE(node.identifier(), original->identifier());
    });
    EXPECT_EQ(visitedNames(*copy), visitedNames(*original));
}

TEST(ViewDataWalkTests, AVeryDeepTreeIsWalkedWithoutRecursion)
{
    auto root = named("root");
    auto* last = root.get();
    for (int level = 0; level < 100000; ++level) {
        auto child = named("level");
        last->setViews({child});
        last = child.get();
    }
    last->setName("bottom");
    int visited = 0;
    root->visitDescendants([&](ViewData&) { ++visited; });
    EXPECT_EQ(visited, 100000);
    EXPECT_EQ(nameOf(root->firstDescendant([](const ViewData& node) { return node.name() == "bottom"; })), "bottom");
}
