#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewengine/controls/MultiLevelPickerManager.h"
#include "viewengine/controls/tests/MultiLevelPickerTesting.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/properties/PickerConfiguration.h"

using namespace vitrane::ui;
using Option = MultiLevelPickerOption;
using Selection = MultiLevelPickerSelection;

namespace {

using Options = std::vector<Option>;

Option leaf(const std::string& identifier, const std::string& tag = {})
{
    return {identifier, tag.empty() ? identifier : tag, Options()};
}

} // namespace

TEST(MultiLevelPickerLayout, ChildRolesConvertFromTheirPositionsOnly)
{
    using C = MultiLevelPickerConfigurator;
    EXPECT_EQ(C::subView(2), C::SubView::secondaryPicker);
    EXPECT_EQ(C::secondaryPickerSubView(0), C::SecondaryPickerSubView::header);
    EXPECT_EQ(C::secondaryPickerSubView(2), C::SecondaryPickerSubView::selected);
    for (const int raw : {-1, 3, 4}) {
        EXPECT_FALSE(C::subView(raw)) << raw;
        EXPECT_FALSE(C::secondaryPickerSubView(raw)) << raw;
    }
}

TEST(MultiLevelPickerManager, BuildsTheOptionTreeFromTheCollectionAndEachItemsSubCollection)
{
    const twolevel::Page page;
    page.items({"shirt", "hat", "shirt"}, {{"shirt", {"s", "m"}}, {"hat", {}}});
    page.provider->shared->texts["shirt:tagged"] = "T-shirt";
    page.provider->shared->texts["m:sizeTag"] = "Medium";
    auto node = twolevel::picker();
    node->setViewTagBinding("tagged");
    auto configuration = node->multiLevelPickerConfiguration();
    configuration.subCollectionOptionTag = "sizeTag";
    node->setMultiLevelPickerConfiguration(configuration);
    const auto manager = MultiLevelPickerManager::make(node, page.provider, page.settings);

    const Option shirt{"shirt", "T-shirt", Options{leaf("s"), leaf("m", "Medium")}};
    // Duplicates stay; an empty sub-collection is present and empty.
    EXPECT_EQ(manager->allOptions(), (Options{shirt, {"hat", "hat", Options()}, shirt}));
    EXPECT_EQ(manager->subItemIdentifiers("hat"), std::vector<std::string>());

    // One level: no sub-options at all, and every identifier chooses its option alone.
    const auto flat = MultiLevelPickerManager::make(twolevel::picker(false), page.provider, page.settings);
    EXPECT_EQ(flat->allOptions(),
        (Options{{"shirt", "shirt", std::nullopt}, {"hat", "hat", std::nullopt}, {"shirt", "shirt", std::nullopt}}));
    EXPECT_EQ(flat->selectionForIdentifier("hat"), (Selection{"hat", std::nullopt}));
    EXPECT_FALSE(flat->subItemIdentifiers("hat"));
}

TEST(MultiLevelPickerManager, MapsIdentifiersToSelections)
{
    const twolevel::Page page;
    // "x" is a sub-item of two primaries and "y" of "a" and a later primary without sub-items.
    page.items({"a", "b", "y", "c"}, {{"a", {"x", "y"}}, {"b", {"x"}}, {"y", {}}, {"c", {}}});
    const auto manager = MultiLevelPickerManager::make(twolevel::picker(), page.provider, page.settings);
    const std::vector<std::pair<std::string, Selection>> cases{
        {"x", {"b", "x"}},
        {"y", {"y", "y"}},
        {"c", {"c", std::nullopt}},
        // A primary with sub-options is no choice of its own.
        {"a", {}},
        {"nowhere", {}},
        {"", {}},
    };
    for (const auto& [identifier, expected] : cases)
        EXPECT_EQ(manager->selectionForIdentifier(identifier), expected) << identifier;
}

TEST(MultiLevelPickerManager, DefaultPrimaryIsTheFirstItemOrTheOneTheDefaultNames)
{
    const std::vector<std::pair<std::string, std::string>> cases{{"b.x", "b"}, {"bx", ""}, {"", "a"}, {"b", "b"}};
    for (const auto& [defaultSelection, expected] : cases) {
        const twolevel::Page page;
        page.items({"a", "b"});
        auto node = twolevel::picker(false);
        node->setPickerConfiguration({defaultSelection, "size", true, false});
        const auto manager = MultiLevelPickerManager::make(node, page.provider, page.settings);
        EXPECT_EQ(manager->defaultPrimaryIdentifier(), expected) << defaultSelection;
        EXPECT_EQ(manager->defaultSelection(), (Selection{expected, std::nullopt}));
    }
    const twolevel::Page empty;
    EXPECT_EQ(
        MultiLevelPickerManager::make(twolevel::picker(), empty.provider, empty.settings)->defaultPrimaryIdentifier(),
        "");
}

TEST(MultiLevelPickerManager, NamesItsValuesAfterTheConfigurationOrTheNode)
{
    const twolevel::Page page;
    page.items({"a"});
    auto node = twolevel::picker(false);
    node->setPickerConfiguration({});
    auto manager = MultiLevelPickerManager::make(node, page.provider, page.settings);
    const auto name = "MultiLevelPickerSelection" + node->identifier().uuidString();
    EXPECT_EQ(manager->selectionName(), name);
    manager->clearSelection();
    manager->resetSelection();
    EXPECT_EQ(page.takePublished(), (std::vector<std::string>{name, name + ".tag", name, name + ".tag"}));
    EXPECT_EQ(page.publishedText(name), "a");
    EXPECT_EQ(page.publishedText(name + ".tag"), "a");

    controls::vary(*node, [](ViewData& varied) { varied.setPickerConfiguration({"", "size", true, false}); });
    EXPECT_EQ(manager->selectionName(), "size");
}

TEST(MultiLevelPickerManager, ATwoLevelDefaultIsNoChoiceUntilReset)
{
    const twolevel::Page page;
    page.items({"shirt", "hat"}, {{"shirt", {"s"}}});
    const auto node = twolevel::picker();
    const auto manager = MultiLevelPickerManager::make(node, page.provider, page.settings);
    EXPECT_TRUE(manager->selection.get().isEmpty());
    EXPECT_TRUE(page.takePublished().empty());
    EXPECT_TRUE(page.takeJournal().empty());

    manager->resetSelection();
    EXPECT_EQ(manager->selection.get(), (Selection{"shirt", std::nullopt}));
    EXPECT_EQ(page.publishedText("size"), "shirt");
    EXPECT_EQ(page.takeJournal(), (controls::Journal{"action picked"}));
    // Stored, the primary that has sub-options maps back to no choice.
    EXPECT_TRUE(MultiLevelPickerManager::make(node, page.provider, page.settings)->selection.get().isEmpty());
}

TEST(MultiLevelPickerManager, SelectingPublishesAndActsOnceAndClearingRunsNothing)
{
    const twolevel::Page page;
    page.items({"shirt", "hat"}, {{"shirt", {"s", "m"}}});
    page.provider->shared->texts["m:sizeTag"] = "Medium";
    auto node = twolevel::picker();
    auto configuration = node->multiLevelPickerConfiguration();
    configuration.subCollectionOptionTag = "sizeTag";
    node->setMultiLevelPickerConfiguration(configuration);
    const auto manager = MultiLevelPickerManager::make(node, page.provider, page.settings);
    page.takePublished();

    manager->select("shirt", "m");
    manager->select("shirt", "m");
    EXPECT_EQ(page.publishedText("size"), "m");
    EXPECT_EQ(page.publishedText("size.tag"), "Medium");
    EXPECT_EQ(page.takePublished(), (std::vector<std::string>{"size", "size.tag"}));
    // The caller reports the change; selecting runs the actions only.
    EXPECT_EQ(page.takeJournal(), (controls::Journal{"action picked"}));
    manager->trackValueChanged();
    EXPECT_EQ(page.takeJournal(), (controls::Journal{"event changed"}));

    manager->clearSelection();
    EXPECT_TRUE(manager->selection.get().isEmpty());
    EXPECT_EQ(page.publishedText("size"), "<none>");
    EXPECT_EQ(page.publishedText("size.tag"), "<none>");
    EXPECT_TRUE(page.takeJournal().empty());

    // Only the completely empty choice runs nothing.
    manager->select("", "s");
    EXPECT_EQ(page.takeJournal(), (controls::Journal{"action picked"}));
}

TEST(MultiLevelPickerManager, ContentActionsTakeTheSubItemsTextWhenItsIdentifierIsShorterThanTheBinding)
{
    const twolevel::Page page;
    page.items({"shirt"}, {{"shirt", {"shirt.m"}}});
    auto& texts = page.provider->shared->texts;
    texts["shirt:price.amount.text"] = "primary 3";
    texts["shirt.m:price.amount.text"] = "secondary 3";
    texts["shirt:price.text"] = "primary 2";
    texts["shirt.m:price.text"] = "secondary 2";
    texts["shirt:colour.name.text"] = "primary only";
    auto node = twolevel::picker();
    std::vector<ContentAction> actions;
    for (const auto& [name, binding] : std::vector<std::pair<std::string, std::string>>{
             {"three", "price.amount.text"}, {"two", "price.text"}, {"fallback", "colour.name.text"}, {"none", ""}}) {
        auto action = controls::contentAction(name);
        action.propertyBinding = binding;
        actions.push_back(action);
    }
    node->setContentActions(actions);
    const auto manager = MultiLevelPickerManager::make(node, page.provider, page.settings);
    manager->select("shirt", "shirt.m");
    EXPECT_EQ(page.publishedText("three"), "secondary 3");
    EXPECT_EQ(page.publishedText("two"), "primary 2");
    // An empty text of the sub-item leaves the primary's.
    EXPECT_EQ(page.publishedText("fallback"), "primary only");
    EXPECT_EQ(page.takePublished(), (std::vector<std::string>{"size", "size.tag", "three", "two", "fallback"}));
}

TEST(MultiLevelPickerManager, FollowsOtherViewsSilentlyAndRestoresWithoutRepeating)
{
    const twolevel::Page page;
    page.items({"shirt", "hat"}, {{"shirt", {"s", "m"}}, {"hat", {}}});
    const auto node = twolevel::picker();
    const auto manager = MultiLevelPickerManager::make(node, page.provider, page.settings);

    page.publishFromElsewhere("size", StringPublishedValue{"m"});
    EXPECT_EQ(manager->selection.get(), (Selection{"shirt", "m"}));
    page.publishFromElsewhere("size", ArrayPublishedValue{{"hat"}});
    EXPECT_EQ(manager->selection.get(), (Selection{"shirt", "m"}));
    page.publishFromElsewhere("size", StringPublishedValue{"nowhere"});
    EXPECT_TRUE(manager->selection.get().isEmpty());
    EXPECT_TRUE(page.takeJournal().empty());

    // A choice made here does not come back to it; a manager built again over the stored choice
    // takes it back without publishing or running anything.
    manager->select("shirt", "s");
    page.takePublished();
    page.takeJournal();
    const auto rebuilt = MultiLevelPickerManager::make(node, page.provider, page.settings);
    EXPECT_EQ(rebuilt->selection.get(), (Selection{"shirt", "s"}));
    EXPECT_TRUE(page.takePublished().empty());
    EXPECT_TRUE(page.takeJournal().empty());

    // The rebuilt manager took the subscription of the node over.
    EXPECT_EQ(page.settings->publishedValuesManager().subscriptionCount(), 1u);
    page.publishFromElsewhere("size", StringPublishedValue{"hat"});
    EXPECT_EQ(rebuilt->selection.get(), (Selection{"hat", std::nullopt}));

    // A stored list is no choice: the default is taken.
    page.publishFromElsewhere("size", ArrayPublishedValue{{"hat"}});
    EXPECT_TRUE(MultiLevelPickerManager::make(node, page.provider, page.settings)->selection.get().isEmpty());
}

TEST(MultiLevelPickerManager, ProvidersAreScopedToTheOption)
{
    const twolevel::Page page;
    page.items({"shirt", "hat"}, {{"shirt", {"s", "m"}}});
    const auto manager = MultiLevelPickerManager::make(twolevel::picker(), page.provider, page.settings);
    const auto primary = manager->contentProvider("s")->contentConfiguration();
    EXPECT_EQ(primary.itemIdentifier, "s");
    EXPECT_EQ(primary.allItemsIdentifiers, (std::vector<std::string>{"shirt", "hat"}));
    const auto secondary = manager->secondaryContentProvider("shirt")->contentConfiguration();
    EXPECT_EQ(secondary.itemIdentifier, "shirt");
    EXPECT_EQ(secondary.allItemsIdentifiers, (std::vector<std::string>{"s", "m"}));

    const auto flat = MultiLevelPickerManager::make(twolevel::picker(false), page.provider, page.settings);
    EXPECT_EQ(flat->secondaryContentProvider("shirt"), page.provider);
}
