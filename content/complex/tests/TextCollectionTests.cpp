#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/complex/TextCollection.h"
#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/disclaimers/LegalDisclaimerManager.h"
#include "viewengine/modifiers/CascadeAnimationModifier.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CascadeAnimationController.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace vitrane::core;
using namespace std::chrono_literals;
namespace pui = platform::ui;
using vitrane::ui::ViewData;

namespace {

// Items are 100 x 20 boxes; each item's colour is picked by its identifier ("i1" ... "i9").
constexpr double collectionItemWidth = 100;
constexpr double collectionItemHeight = 20;

pui::Color collectionItemColor(const std::string& identifier)
{
    static const std::map<std::string, pui::Color> colors{{"i1", pui::Color::red()}, {"i2", pui::Color::green()},
        {"i3", pui::Color::blue()}, {"i4", pui::Color::yellow()}, {"i5", pui::Color::orange()},
        {"i6", pui::Color::purple()}, {"i7", pui::Color::black()}};
    const auto found = colors.find(identifier);
    return found == colors.end() ? pui::Color::gray() : found->second;
}

std::shared_ptr<ViewData> collectionChild(const std::string& name, std::size_t grandchildren = 0)
{
    auto child = std::make_shared<ViewData>(vitrane::ui::ViewType::vstack);
    child->setName(name);
    std::vector<std::shared_ptr<ViewData>> nodes;
    for (std::size_t index = 0; index < grandchildren; ++index)
        nodes.push_back(std::make_shared<ViewData>(vitrane::ui::ViewType::text));
    child->setViews(std::move(nodes));
    return child;
}

std::vector<BindingIdentifier> collectionItems(int count)
{
    std::vector<BindingIdentifier> items;
    for (int index = 1; index <= count; ++index)
        items.push_back({"Item " + std::to_string(index), "i" + std::to_string(index)});
    return items;
}

// A text-collection node with the settings and children given, drawn in a 400 x 300 window with
// the items of the moment; an item of child "a" for "i3" has the id "a:i3".
class TextCollectionPage : public ::testing::Test {
protected:
    void TearDown() override
    {
        host_.reset();
        testsupport::drainMainLoop();
    }

    void show(const std::string& settings, std::vector<std::shared_ptr<ViewData>> children, int items,
        double cascadeDelay = 0)
    {
        items_ = std::make_shared<std::vector<BindingIdentifier>>(collectionItems(items));
        node_ = std::make_shared<ViewData>(vitrane::ui::ViewType::custom);
        node_->setContent("textCollection");
        node_->setGeneralData({settings.begin(), settings.end()});
        node_->setViews(std::move(children));
        page_ = std::make_shared<ViewData>(vitrane::ui::ViewType::vstack);
        page_->setViews({node_});
        controller_ = vitrane::ui::CascadeAnimationController::make(cascadeDelay);
        host_ = std::make_unique<pui::ViewHost>(collection().frame(400, 300, pui::Alignment::topLeading()),
            pui::Size{400, 300}, pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(settings_));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
    }

    pui::View collection() const
    {
        auto items = [items = items_] { return *items; };
        auto itemView = [](const std::shared_ptr<ViewData>& child, const std::string& identifier) {
            // Inside a stack, so that the box keeps its own id wherever the collection identifies the item.
            return pui::VStack({pui::View(collectionItemColor(identifier))
                                    .frame(collectionItemWidth, collectionItemHeight)
                                    .id(child->name() + ":" + identifier)});
        };
        return pui::makeView<TextCollection>(
            TextCollectionReadMore{}, node_, provider_, std::move(items), controller_, std::move(itemView));
    }

    // Every item shown, with its top-left corner, in the order given by the children and items.
    std::vector<std::string> shownItems() const
    {
        std::vector<std::string> shown;
        for (const auto& child : node_->views()) {
            for (int index = 1; index <= 9; ++index) {
                const auto id = child->name() + ":i" + std::to_string(index);
                if (const auto frame = host_->frame(pui::ViewId(id)))
                    shown.push_back(
                        id + " " + std::to_string(int(frame->minX())) + "," + std::to_string(int(frame->minY())));
            }
        }
        return shown;
    }

    std::shared_ptr<testsupport::FixedContentProvider> provider_ = testsupport::FixedContentProvider::make();
    std::shared_ptr<vitrane::ui::CompositeSettings> settings_ = vitrane::ui::CompositeSettings::make();
    std::shared_ptr<std::vector<BindingIdentifier>> items_;
    std::shared_ptr<ViewData> node_;
    std::shared_ptr<ViewData> page_;
    std::shared_ptr<vitrane::ui::CascadeAnimationController> controller_;
    std::unique_ptr<pui::ViewHost> host_;
};

} // namespace

TEST_F(TextCollectionPage, ItemsFillTheColumnsInItemOrder)
{
    struct Case {
        const char* what;
        std::string settings;
        std::vector<std::string> children;
        int items;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"three columns share seven items", R"({"columns": 3, "objectSpacing": 5})", {"a"}, 7,
            {"a:i1 0,0", "a:i2 0,25", "a:i3 0,50", "a:i4 100,0", "a:i5 100,25", "a:i6 200,0", "a:i7 200,25"}},
        {"one column repeats every item per child", R"({"objectSpacing": 5})", {"a", "b"}, 3,
            {"a:i1 0,0", "a:i2 0,25", "a:i3 0,50", "b:i1 0,75", "b:i2 0,100", "b:i3 0,125"}},
        {"each column takes its count for each child from one queue",
            R"({"columns": 2, "numberOfItemsPerColumn": {"0": 1, "1": 1}})", {"a", "b"}, 5,
            {"a:i1 0,0", "a:i3 100,0", "b:i2 0,20", "b:i4 100,20"}},
        {"places beyond the items show nothing", R"({"columns": 2, "numberOfItemsPerColumn": {"0": 9}})", {"a"}, 4,
            {"a:i1 0,0", "a:i2 0,20", "a:i3 0,40", "a:i4 0,60"}},
        {"a count beyond any size makes no places past the items",
            R"({"columns": 2, "numberOfItemsPerColumn": {"1": 9223372036854775807}})", {"a"}, 3,
            {"a:i1 0,0", "a:i2 0,20", "a:i3 0,40"}},
        {"a huge column count is bounded", R"({"columns": 9223372036854775807})", {"a"}, 2, {"a:i1 0,0", "a:i2 0,20"}},
        {"no columns", R"({"columns": 0})", {"a"}, 3, {}},
        {"negative columns", R"({"columns": -2})", {"a"}, 3, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<ViewData>> children;
        for (const auto& name : c.children)
            children.push_back(collectionChild(name));
        show(c.settings, std::move(children), c.items);
        EXPECT_EQ(shownItems(), c.expected) << c.what;
    }
}

TEST_F(TextCollectionPage, DescribesALeadingColumnOrATopAlignedRowOfColumns)
{
    const std::string item1 = R"(
            id("a:i1")
              frame(width: 100, height: 20, alignment: center)
                Color(#ff3b30))";
    const std::string item2 = R"(
            id("a:i2")
              frame(width: 100, height: 20, alignment: center)
                Color(#34c759))";
    const std::string top = R"(frame(width: 400, height: 300, alignment: topLeading)
  TextCollection
    OnDisclaimerChange
      Group)";
    const auto indented = [](std::string text) {
        for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            text.insert(at + 1, "  ");
        return text;
    };

    show(R"({"objectSpacing": 4})", {collectionChild("a")}, 2);
    EXPECT_EQ(host_->description(),
        top + R"(
        VStack(alignment: leading, spacing: 4)
          VStack(alignment: center))"
            + item1 + R"(
          VStack(alignment: center))"
            + item2 + "\n");

    show(R"({"columns": 2, "objectSpacing": 4})", {collectionChild("a")}, 2);
    EXPECT_EQ(host_->description(),
        top + R"(
        HStack(alignment: top, spacing: 0)
          VStack(alignment: leading, spacing: 4)
            VStack(alignment: center))"
            + indented(item1) + R"(
          VStack(alignment: leading, spacing: 4)
            VStack(alignment: center))"
            + indented(item2) + "\n");
}

TEST_F(TextCollectionPage, ThreeColumnsShowTheirItemsInPlace)
{
    show(R"({"columns": 3})", {collectionChild("a")}, 7);
    const auto pixels = host_->render();
    struct Spot {
        int x;
        int y;
        std::string identifier;
    };
    const std::vector<Spot> expected{{50, 10, "i1"}, {50, 30, "i2"}, {50, 50, "i3"}, {150, 10, "i4"}, {150, 30, "i5"},
        {250, 10, "i6"}, {250, 30, "i7"}};
    for (const auto& [x, y, identifier] : expected)
        EXPECT_TRUE(testsupport::ui::sameColor(pixels.pixel(x, y), collectionItemColor(identifier))) << identifier;
    // Below the shorter columns and right of the last one: the window's white.
    const std::pair<int, int> blanks[] = {{150, 50}, {250, 50}, {350, 10}};
    for (const auto& [x, y] : blanks)
        EXPECT_TRUE(testsupport::ui::sameColor(pixels.pixel(x, y), pui::Color::white())) << x << "," << y;
}

TEST_F(TextCollectionPage, ItemsComeInOneAfterTheOther)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    vitrane::ui::CascadeAnimationInfo cascade;
    cascade.isEnabled = true;
    cascade.startingYOffset = 40;
    cascade.startingOpacity = 0;
    cascade.bottomThreshold = 0;
    cascade.animationInfo = {}; // each item jumps into place on its turn
    auto child = collectionChild("a");
    child->setCascadeAnimationInfo(cascade);
    show(R"({"objectSpacing": 10})", {child}, 3, 1);

    const auto top = [&](int item) {
        const auto frame = host_->presentedFrame(pui::ViewId("a:i" + std::to_string(item)));
        return frame ? int(frame->minY()) : -1;
    };
    EXPECT_EQ((std::vector{top(1), top(2), top(3)}), (std::vector{40, 70, 100}));
    testsupport::ui::advanceClock(*host_, 100ms); // the controller's first run
    EXPECT_EQ((std::vector{top(1), top(2), top(3)}), (std::vector{0, 70, 100}));
    testsupport::ui::advanceClock(*host_, 1s);
    EXPECT_EQ((std::vector{top(1), top(2), top(3)}), (std::vector{0, 30, 100}));
    testsupport::ui::advanceClock(*host_, 1s);
    EXPECT_EQ((std::vector{top(1), top(2), top(3)}), (std::vector{0, 30, 60}));
    EXPECT_TRUE(controller_->allAnimationTasks().empty());
}

TEST_F(TextCollectionPage, OnlyAChildWithOneChildAnimatesPastTheTopThreshold)
{
    show("{}", {collectionChild("none", 0), collectionChild("one", 1), collectionChild("two", 2)}, 1, 0.3);
    const TextCollection collection(
        {}, node_, provider_, [] { return collectionItems(1); }, controller_, nullptr);
    const std::vector<bool> expected{false, true, false};
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const auto cascade = collection.itemCascade(*node_->views()[index]);
        EXPECT_EQ(cascade.animatePastTopThreshold(), expected[index]) << index;
        EXPECT_EQ(cascade.controller(), controller_);
    }
}

TEST_F(TextCollectionPage, ALegalDisclaimerCollectionRedrawsOnADisclaimerChange)
{
    const vitrane::ui::LegalDisclaimerSummary report{foundation::UUID::random(), false, {0, 0}, {{"t", ""}}};
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"environmentVariable.legalDisclaimers", {"a:i1 0,0", "a:i2 0,20", "a:i3 0,40"}},
        {"environmentVariable.other", {"a:i1 0,0", "a:i2 0,20"}},
    };
    for (const auto& [identifier, expected] : cases) {
        show(R"({"dataIdentifier": ")" + identifier + R"("})", {collectionChild("a")}, 2);
        const auto manager = settings_->legalDisclaimerManager(page_);
        *items_ = collectionItems(3);
        manager->updateDisclaimers({report});
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
        EXPECT_EQ(shownItems(), expected) << identifier;
    }
}

TEST(TextCollectionView, KeepsTheReadMoreFieldsAndCountsTheCurrentItems)
{
    auto node = std::make_shared<ViewData>(vitrane::ui::ViewType::custom);
    const std::string settings = R"({"columns": 3, "numberOfItemsPerColumn": {"1": 5}})";
    node->setGeneralData({settings.begin(), settings.end()});
    auto items = std::make_shared<std::vector<BindingIdentifier>>(collectionItems(7));
    TextCollectionReadMore readMore;
    readMore.titleBarViewData = collectionChild("title");
    readMore.wordCountCutoff = 7;
    const TextCollection collection(
        readMore, node, testsupport::FixedContentProvider::make(), [items] { return *items; },
        vitrane::ui::CascadeAnimationController::make(0), nullptr);
    EXPECT_EQ(collection.readMore().nonVisibleKeys, std::vector<std::string>{"key"});
    EXPECT_EQ(collection.readMore().titleBarViewData, readMore.titleBarViewData);
    EXPECT_EQ(collection.readMore().wordCountCutoff, 7);
    EXPECT_EQ(collection.itemsPerColumn(), (std::map<std::int64_t, std::int64_t>{{0, 1}, {1, 5}, {2, 1}}));
    *items = collectionItems(2);
    EXPECT_EQ(collection.itemsPerColumn(), (std::map<std::int64_t, std::int64_t>{{0, 0}, {1, 5}, {2, 0}}));
    // A node whose data does not read is drawn with the default settings: one column.
    node->setGeneralData({'['});
    EXPECT_EQ(collection.customData(), TextCollectionData::defaultValue());
    EXPECT_EQ(collection.itemsPerColumn(), (std::map<std::int64_t, std::int64_t>{{0, 2}}));
}

TEST(TextCollectionView, ReadsSettingsAndItemCascadesThroughVariations)
{
    const auto nodeWithData = [](const std::string& settings) {
        auto node = std::make_shared<ViewData>(vitrane::ui::ViewType::custom);
        node->setGeneralData({settings.begin(), settings.end()});
        return node;
    };
    using vitrane::ui::Condition;
    auto node = nodeWithData(R"({"columns": 3, "numberOfItemsPerColumn": {"1": 5}})");
    node->setVariations({vitrane::ui::ViewDataVariation("never", Condition::never(), nodeWithData(R"({"columns": 5})")),
        vitrane::ui::ViewDataVariation("always", Condition::any(), nodeWithData(R"({"columns": 2})"))});

    vitrane::ui::CascadeAnimationInfo cascade;
    cascade.isEnabled = true;
    auto cascading = collectionChild("variation");
    cascading->setCascadeAnimationInfo(cascade);
    auto child = collectionChild("a");
    child->setVariations({vitrane::ui::ViewDataVariation("always", Condition::any(), cascading)});

    const TextCollection collection(
        {}, node, testsupport::FixedContentProvider::make(), [] { return collectionItems(7); },
        vitrane::ui::CascadeAnimationController::make(0), nullptr);
    // The holding variation's columns; its counts equal the default's, so the node's own stand.
    EXPECT_EQ(collection.itemsPerColumn(), (std::map<std::int64_t, std::int64_t>{{0, 2}, {1, 5}}));
    EXPECT_TRUE(collection.itemCascade(*child).cascadeAnimationInfo().isEnabled);
    EXPECT_FALSE(collection.itemCascade(*collectionChild("plain")).cascadeAnimationInfo().isEnabled);
}
