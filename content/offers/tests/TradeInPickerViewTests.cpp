#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/offers/TradeInPickerManager.h"
#include "content/offers/TradeInPickerView.h"
#include "content/offers/tests/OfferTestContent.h"
#include "content/offers/tests/TradeInPickerTestContent.h"
#include "content/providers/ComplexViewDescriptor.h"
#include "platform/time/Clock.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/properties/ColorInfo.h"

using namespace offertest;
using namespace tradeintest;
namespace pui = platform::ui;
namespace vui = vitrane::ui;

namespace {

class TradeInEventRecorder final : public vui::EventTracker {
public:
    void track(const vui::Event& event) override { names.emplace_back(event.eventName()); }
    std::vector<std::string> names;
};

// A template: a fixed rectangle of one colour.
std::shared_ptr<vui::ViewData> tradeInSwatch(const std::string& hex)
{
    auto node = std::make_shared<vui::ViewData>(vui::ViewType::rectangle);
    vui::ColorInfo colour;
    colour.colorSelection = vui::ColorSelection::hex;
    colour.hexValue = hex;
    node->setColor(colour);
    node->setWidth(40);
    node->setHeight(40);
    return node;
}

const auto cellRed = pui::Color::rgb(1, 0, 0);
const auto selectedGreen = pui::Color::rgb(0, 1, 0);
const auto noneBlue = pui::Color::rgb(0, 0, 1);
const auto headerYellow = pui::Color::rgb(1, 1, 0);
const auto optionSelectedMagenta = pui::Color::rgb(1, 0, 1);
const auto optionCyan = pui::Color::rgb(0, 1, 1);

const auto a256 = device("tradein.modelA", "256GB", 1);
const auto a128 = device("tradein.modelA", "128GB", 1);
const auto b64 = device("tradein.modelB", "64GB", 2);
const auto c128 = device("C", "128GB", 3);
const auto f10 = device("F10", "32GB", 19);

// none, tradein.modelA (256GB, 128GB), tradein.modelB (64GB), C (1TB, 128GB, 256GB), F1 ... F12:
// sixteen ids; F10 alone has a capacity.
ContentData pickerContent(std::optional<std::vector<std::string>> collected = std::nullopt)
{
    std::vector<TradeInDevice> devices{a256, a128, b64, device("C", "1TB", 3), c128, device("C", "256GB", 3)};
    for (int filler = 1; filler <= 12; ++filler) {
        if (filler == 10)
            devices.push_back(f10);
        else
            devices.push_back(device("F" + std::to_string(filler), std::nullopt, 9 + filler));
    }
    return tradeInContent(std::move(devices), std::move(collected));
}

class TradeInPickerViewTest : public ::testing::Test {
protected:
    void SetUp() override { vui::AnalyticsStub::shared().setTracker(events_); }
    void TearDown() override
    {
        vui::AnalyticsStub::shared().setTracker(nullptr);
        TradeInPickerManager::removeManagers(*world_->package());
        testsupport::drainMainLoop();
    }

    void useContent(const ContentData& content)
    {
        TradeInPickerManager::removeManagers(*world_->package());
        world_ = std::make_unique<OfferPackage>(content);
    }

    // A picker node with coloured templates and both device events.
    std::shared_ptr<vui::ViewData> node(const std::string& settings = "{}")
    {
        auto section = std::make_shared<vui::ViewData>(vui::ViewType::vstack);
        section->setSpacing(5);
        section->setViews({tradeInSwatch("FFFF00"), tradeInSwatch("FF00FF"), tradeInSwatch("00FFFF")});
        auto made = pickerNode(settings, "picker" + std::to_string(++serial_),
            {tradeInSwatch("FF0000"), tradeInSwatch("00FF00"), tradeInSwatch("0000FF"), section});
        vui::UserEvent picked;
        picked.eventTrigger = vui::UserEventTrigger::selectedDevice;
        picked.setEventName("Picked <deviceselected>");
        vui::UserEvent withCapacity;
        withCapacity.eventTrigger = vui::UserEventTrigger::selectedDeviceWithCapacity;
        withCapacity.setEventName("Picked <deviceselected> with <storageselected>");
        made->setUserEvents({picked, withCapacity});
        return made;
    }
    pui::View picker(const std::shared_ptr<vui::ViewData>& pickerNode)
    {
        pui::Binding<bool> presentation([this] { return presented_; }, [this](bool shown) { presented_ = shown; });
        return TradeInPickerView::make(pickerNode, world_->provider())
            .environment<vui::CompositeSettingsKey>(settings_)
            .environment<vui::ViewPresentationBindingKey>(presentation);
    }
    OfferProviderManager& offers() { return *world_->manager(); }
    void choose(const TradeInDevice& chosen)
    {
        offers().setSelectedTradeInIdentifier(chosen.tradeInId);
        offers().setSelectedTradeInCapacity(chosen.capacity);
    }
    std::optional<std::string> chosenId() { return offers().selectedTradeInIdentifier().get(); }
    std::optional<std::string> chosenCapacity() { return offers().selectedTradeInCapacity().get(); }

    static pui::Color colourOf(pui::ViewHost& host, const pui::ViewId& id)
    {
        const auto frame = host.frame(id);
        if (!frame)
            return pui::Color::clear();
        // The template's rectangle sits at the top of its frame (cells carry the row spacing below).
        return host.render().pixel(frame->origin.x + frame->size.width / 2, frame->origin.y + 20);
    }
    static void tap(pui::ViewHost& host, const pui::ViewId& id)
    {
        const auto frame = host.frame(id);
        ASSERT_TRUE(frame) << id.description() << "\n" << testsupport::ui::framesById(host);
        EXPECT_TRUE(testsupport::ui::tapAt(host, {frame->origin.x + frame->size.width / 2, frame->origin.y + 20}));
        testsupport::ui::pumpUntilIdle(host);
    }

    std::unique_ptr<OfferPackage> world_ = std::make_unique<OfferPackage>(pickerContent());
    std::shared_ptr<vui::CompositeSettings> settings_ = vui::CompositeSettings::make();
    std::shared_ptr<TradeInEventRecorder> events_ = std::make_shared<TradeInEventRecorder>();
    bool presented_ = true;
    int serial_ = 0;
};

} // namespace

TEST(TradeInPickerRules, CapacitySelectorIndexAddsTheRemainder)
{
    const std::vector<std::string> four{"none", "A", "B", "C"};
    struct Case {
        std::vector<std::string> ids;
        std::string selected;
        std::int64_t columns;
        std::size_t index;
    };
    const Case cases[] = {
        {four, "B", 2, 4},
        {four, "A", 2, 2},
        {four, "none", 3, 2},
        {four, "B", 3, 3}, // p = 3: 3 + 0
        {four, "A", 3, 4}, // p = 2: 2 + 2
        {four, "", 2, 2},
        {{"none"}, "", 2, 1},
        {{}, "", 2, 0},
        {four, "missing", 2, 2},
        // Column counts below 1 count as 1.
        {four, "A", 0, 2},
        {four, "B", -3, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TradeInPickerView::capacitySelectorIndex(c.ids, c.selected, c.columns), c.index)
            << c.selected << " in " << c.ids.size() << " ids, " << c.columns << " columns";
    }
    EXPECT_EQ(TradeInPickerView::selectorId(14), "selector14");
}

TEST(TradeInPickerRules, ScrollAnchorCentresOnlyWithThreeRowsBelow)
{
    std::vector<std::string> ids;
    for (int id = 0; id < 10; ++id)
        ids.push_back("d" + std::to_string(id));
    const auto centre = std::optional(pui::UnitPoint::center());
    // Two columns: d3 has six ids (three rows) after it, d4 five.
    EXPECT_EQ(TradeInPickerView::scrollAnchor(ids, "d3", 2), centre);
    EXPECT_EQ(TradeInPickerView::scrollAnchor(ids, "d4", 2), std::nullopt);
    EXPECT_EQ(TradeInPickerView::scrollAnchor(ids, "d9", 2), std::nullopt);
    EXPECT_EQ(TradeInPickerView::scrollAnchor(ids, "missing", 2), centre);
    EXPECT_EQ(TradeInPickerView::scrollAnchor({}, "d0", 2), centre);
    EXPECT_EQ(TradeInPickerView::scrollAnchor(ids, "d6", 1), centre);
    EXPECT_EQ(TradeInPickerView::scrollAnchor(ids, "d7", 0), std::nullopt);
}

TEST(TradeInPickerRules, CapacitiesSortByGigabytesKeepingTiesInContentOrder)
{
    const std::map<std::string, std::vector<TradeInDevice>> groups{
        {"A", {device("A", "1TB"), device("A", "128GB"), device("A", "256GB")}},
        {"B", {device("B", "512GB"), device("B", "big", 1), device("B"), device("B", "1TB"), device("B", "x", 2)}},
    };
    const auto capacities = [&](const std::string& id) {
        std::vector<std::string> out;
        for (const auto& each : TradeInPickerView::capacityDevices(groups, id))
            out.push_back(each.capacity.value_or("-") + (each.order ? std::to_string(*each.order) : ""));
        return out;
    };
    EXPECT_EQ(capacities("A"), (std::vector<std::string>{"128GB", "256GB", "1TB"}));
    EXPECT_EQ(capacities("B"), (std::vector<std::string>{"big1", "-", "x2", "512GB", "1TB"}));
    EXPECT_TRUE(capacities("none").empty());
}

TEST(TradeInPickerRules, OptionsFadeInOneDelayStepAfterAnother)
{
    const auto easeIn = pui::Animation::easeIn(0.5);
    for (std::size_t row = 0; row < 4; ++row) {
        const auto transition = TradeInPickerView::capacityTransition(easeIn, 0.1, row);
        ASSERT_EQ(transition.kind(), pui::Transition::Kind::asymmetric);
        EXPECT_EQ(transition.second()->kind(), pui::Transition::Kind::identity) << "no removal transition";
        EXPECT_EQ(transition.first()->kind(), pui::Transition::Kind::opacity);
        const auto attached = transition.first()->attachedAnimation();
        ASSERT_TRUE(attached && *attached);
        EXPECT_NEAR((*attached)->delay(), 0.1 * static_cast<double>(row), 1e-9);
    }
    // Without an animation the fade follows the change, with no delay of its own.
    const auto plain = TradeInPickerView::capacityTransition(std::nullopt, 0.1, 3);
    EXPECT_FALSE(plain.first()->attachedAnimation());
    // The default animation description (inherited) gives none.
    EXPECT_FALSE(TradeInPickerViewData::defaultValue().capacityPickerAnimation.animation());
}

TEST_F(TradeInPickerViewTest, TemplateDescriptorAndTheBuilderTable)
{
    const auto root = templateViewData(ComplexViewType::tradeInPicker);
    ASSERT_TRUE(root);
    EXPECT_EQ(displayName(ComplexViewType::tradeInPicker), "Trade-In Picker");
    EXPECT_FALSE(root->isAutoGenerated());
    EXPECT_EQ(vui::decodedGeneralData<TradeInPickerViewData>(*root), TradeInPickerViewData::defaultValue());
    ASSERT_EQ(root->views().size(), 4u);
    EXPECT_EQ(root->views()[3]->name(), "Capacity Selector");
    std::vector<std::string> rows;
    for (const auto& row : root->views()[3]->views())
        rows.push_back(row->name());
    EXPECT_EQ(rows, (std::vector<std::string>{"Header", "Selected", "Not Selected"}));
    int marked = 0;
    root->visitDescendants([&](vui::ViewData& descendant) {
        EXPECT_EQ(descendant.viewType(), vui::ViewType::vstack);
        marked += descendant.isAutoGenerated() ? 1 : 0;
    });
    EXPECT_EQ(marked, 7);

    const auto built
        = world_->provider()->customView(node(), settings_, nullptr).environment<vui::CompositeSettingsKey>(settings_);
    pui::ViewHost host(built, {200, 300});
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_NE(host.description().find("TradeInPickerView"), std::string::npos);
    EXPECT_TRUE(host.frame("tradein.modelA"));
}

TEST_F(TradeInPickerViewTest, TappingNoneClearsTheTradeInAndCloses)
{
    choose(b64);
    pui::ViewHost host(picker(node()), {200, 300});
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_TRUE(testsupport::ui::sameColor(colourOf(host, "none"), noneBlue));
    // Nothing selected: the section would go after the first row.
    EXPECT_FALSE(host.frame("Capacity title: "));
    tap(host, "none");
    EXPECT_EQ(chosenId(), std::nullopt);
    EXPECT_EQ(chosenCapacity(), std::nullopt);
    EXPECT_FALSE(presented_);
    EXPECT_EQ(events_->names, std::vector<std::string>{"Picked none"});
    // The "none" cell keeps its own template as the selected id.
    EXPECT_TRUE(testsupport::ui::sameColor(colourOf(host, "none"), noneBlue));
    EXPECT_FALSE(host.frame("Capacity title: none"));
}

TEST_F(TradeInPickerViewTest, AOneDeviceModelCommitsAtOnce)
{
    pui::ViewHost host(picker(node()), {200, 300});
    testsupport::ui::pumpUntilIdle(host);
    tap(host, "tradein.modelB");
    EXPECT_EQ(chosenId(), std::optional<std::string>("tradein.modelB"));
    EXPECT_EQ(chosenCapacity(), std::optional<std::string>("64GB"));
    EXPECT_FALSE(presented_);
    EXPECT_EQ(events_->names, std::vector<std::string>{"Picked modelB"});
    EXPECT_TRUE(testsupport::ui::sameColor(colourOf(host, "tradein.modelB"), selectedGreen));
    EXPECT_TRUE(testsupport::ui::sameColor(colourOf(host, "tradein.modelA"), cellRed));
    EXPECT_FALSE(host.frame("Capacity title: tradein.modelB"));
}

TEST_F(TradeInPickerViewTest, AModelOfSeveralCapacitiesOpensTheSectionThenAnOptionCommits)
{
    choose(b64);
    pui::ViewHost host(picker(node()), {200, 400});
    testsupport::ui::pumpUntilIdle(host);
    tap(host, "tradein.modelA");
    // Only the section opened: no option selected, the offer state and the presentation kept.
    EXPECT_EQ(chosenId(), std::optional<std::string>("tradein.modelB"));
    EXPECT_TRUE(presented_);
    EXPECT_EQ(events_->names, std::vector<std::string>{"Picked modelA"});
    const auto section = host.frame("selector2");
    const auto title = host.frame("Capacity title: tradein.modelA");
    const auto small = host.frame(TradeInPickerView::capacityOptionId(a128));
    const auto large = host.frame(TradeInPickerView::capacityOptionId(a256));
    ASSERT_TRUE(section && title && small && large) << testsupport::ui::framesById(host);
    // After the first row (none, A), before B; 128GB listed before 256GB, 5 points apart.
    EXPECT_GT(section->origin.y, host.frame("tradein.modelA")->origin.y);
    EXPECT_LT(section->origin.y, host.frame("tradein.modelB")->origin.y);
    EXPECT_DOUBLE_EQ(small->origin.y, title->origin.y + 45);
    EXPECT_DOUBLE_EQ(large->origin.y, small->origin.y + 45);

    // The grid with its selected cell and the open section, as drawn.
    ASSERT_TRUE(testsupport::ui::waitForPictures(host));
    const auto bitmap = host.render();
    const auto at = [&](const pui::Rect& frame) {
        return bitmap.pixel(frame.origin.x + frame.size.width / 2, frame.origin.y + 20);
    };
    EXPECT_TRUE(testsupport::ui::sameColor(at(*host.frame("tradein.modelA")), selectedGreen));
    EXPECT_TRUE(testsupport::ui::sameColor(at(*host.frame("none")), noneBlue));
    EXPECT_TRUE(testsupport::ui::sameColor(at(*host.frame("C")), cellRed));
    EXPECT_TRUE(testsupport::ui::sameColor(at(*title), headerYellow));
    EXPECT_TRUE(testsupport::ui::sameColor(at(*small), optionCyan));
    EXPECT_TRUE(testsupport::ui::sameColor(at(*large), optionCyan));

    tap(host, TradeInPickerView::capacityOptionId(a256));
    EXPECT_EQ(chosenId(), std::optional<std::string>("tradein.modelA"));
    EXPECT_EQ(chosenCapacity(), std::optional<std::string>("256GB"));
    EXPECT_FALSE(presented_);
    EXPECT_EQ(events_->names, (std::vector<std::string>{"Picked modelA", "Picked modelA with 256GB"}));
    EXPECT_TRUE(
        testsupport::ui::sameColor(colourOf(host, TradeInPickerView::capacityOptionId(a256)), optionSelectedMagenta));
    EXPECT_TRUE(testsupport::ui::sameColor(colourOf(host, TradeInPickerView::capacityOptionId(a128)), optionCyan));
}

TEST_F(TradeInPickerViewTest, AppearingRestoresTheChoiceWithItsCapacity)
{
    choose(a128);
    pui::ViewHost host(picker(node()), {200, 400});
    testsupport::ui::pumpUntilIdle(host);
    ASSERT_TRUE(host.frame("selector2")) << testsupport::ui::framesById(host);
    EXPECT_TRUE(testsupport::ui::sameColor(colourOf(host, "tradein.modelA"), selectedGreen));
    EXPECT_TRUE(
        testsupport::ui::sameColor(colourOf(host, TradeInPickerView::capacityOptionId(a128)), optionSelectedMagenta));
    EXPECT_TRUE(testsupport::ui::sameColor(colourOf(host, TradeInPickerView::capacityOptionId(a256)), optionCyan));
    EXPECT_TRUE(events_->names.empty());
    EXPECT_TRUE(presented_);
}

TEST_F(TradeInPickerViewTest, ARestoredSingleDeviceWithCapacityTakesTheSingleDevicePath)
{
    choose(b64);
    pui::ViewHost host(picker(node()), {200, 400});
    testsupport::ui::pumpUntilIdle(host);
    // B at position 2: p = 3, the section after B's row (k = 4).
    const auto option = TradeInPickerView::capacityOptionId(b64);
    ASSERT_TRUE(host.frame("selector4") && host.frame(option)) << testsupport::ui::framesById(host);
    EXPECT_TRUE(testsupport::ui::sameColor(colourOf(host, option), optionSelectedMagenta));
    tap(host, option);
    EXPECT_EQ(events_->names, std::vector<std::string>{"Picked modelB"});
    EXPECT_FALSE(presented_);
    EXPECT_FALSE(host.frame(option)) << "the single-device path hides the section";
}

TEST_F(TradeInPickerViewTest, ARestoredModelOutsideTheCollectionShowsOnlyTheTitle)
{
    useContent(pickerContent(std::vector<std::string>{"tradein.modelA", "tradein.modelB"}));
    choose(c128);
    pui::ViewHost host(picker(node(R"({"bindingIdentifier": "rootTrade"})")), {200, 400});
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_TRUE(host.frame("Capacity title: C")) << testsupport::ui::framesById(host);
    EXPECT_FALSE(host.frame(TradeInPickerView::capacityOptionId(c128)));
    // Its cell is still there; tapping it changes nothing.
    tap(host, "C");
    EXPECT_EQ(chosenCapacity(), std::optional<std::string>("128GB"));
    EXPECT_TRUE(presented_);
    EXPECT_TRUE(events_->names.empty());
}

TEST_F(TradeInPickerViewTest, RestoringScrollsToTheChoiceAsTheFlagsSay)
{
    struct Case {
        const char* name;
        const char* settings;
        bool scrolls;
        bool animates;
    };
    const Case cases[] = {
        {"both flags", "{}", true, true},
        {"no animation", R"({"animateScrollToPreviousSelection": false})", true, false},
        {"no scrolling", R"({"autoScrollToPreviousSelection": false})", false, false},
    };
    platform::ScopedClock clock(testsupport::ui::manualClock());
    for (const auto& c : cases) {
        choose(f10);
        pui::ViewHost host(picker(node(c.settings)), {200, 300});
        testsupport::ui::pumpUntilIdle(host);
        const auto offset = [&] {
            const auto scrollViews = host.scrollViews();
            return scrollViews.empty() ? -1.0 : scrollViews.front().contentOffset.y;
        };
        // An animated scroll has not moved yet on the stopped clock; a jump is there at once.
        const auto atOnce = offset();
        testsupport::ui::advanceClock(host, std::chrono::seconds(2));
        testsupport::ui::pumpUntilIdle(host);
        const auto after = offset();
        EXPECT_EQ(after > 0, c.scrolls) << c.name;
        EXPECT_EQ(atOnce < after, c.animates) << c.name;
        // F10 at position 13 of 16: the section goes after its row (k = 14) and is shown whole.
        const auto section = host.frame("selector14");
        ASSERT_TRUE(section) << c.name << testsupport::ui::framesById(host);
        if (c.scrolls) {
            EXPECT_LE(section->origin.y + section->size.height, 300.5) << c.name;
        }
    }
}

TEST_F(TradeInPickerViewTest, TheSectionEntersInACascade)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const auto linear = R"({"capacityPickerAnimation": {"animationType": "linear", "duration": 1},
        "capacityPickerCascadeAnimationDelay": 0.1})";
    pui::ViewHost host(picker(node(linear)), {200, 400});
    testsupport::ui::pumpUntilIdle(host);
    tap(host, "tradein.modelA");
    testsupport::ui::advanceClock(host, std::chrono::milliseconds(500));
    const auto title = host.frame("Capacity title: tradein.modelA");
    const auto first = host.frame(TradeInPickerView::capacityOptionId(a128));
    const auto second = host.frame(TradeInPickerView::capacityOptionId(a256));
    ASSERT_TRUE(title && first && second) << testsupport::ui::framesById(host);
    const auto bitmap = host.render();
    const auto at = [&](const pui::Rect& frame) {
        return bitmap.pixel(frame.origin.x + frame.size.width / 2, frame.origin.y + 20);
    };
    // Half a second in: the title is half faded in, each option one delay step behind (over white).
    EXPECT_NEAR(at(*title).b, 0.5, 0.06);
    EXPECT_NEAR(at(*first).r, 0.6, 0.06);
    EXPECT_NEAR(at(*second).r, 0.7, 0.06);
    testsupport::ui::advanceClock(host, std::chrono::seconds(1));
    EXPECT_TRUE(testsupport::ui::sameColor(colourOf(host, TradeInPickerView::capacityOptionId(a256)), optionCyan));
}

TEST_F(TradeInPickerViewTest, AnOptionWithoutCapacityReopensTheSection)
{
    const auto sized = device("X", "64GB", 1);
    const auto bare = device("X", std::nullopt, 1);
    useContent(tradeInContent({sized, bare}));
    choose(sized);
    pui::ViewHost host(picker(node()), {200, 400});
    testsupport::ui::pumpUntilIdle(host);
    events_->names.clear();
    tap(host, TradeInPickerView::capacityOptionId(bare));
    // The re-open path: no option selected, the offer state kept, the presentation open.
    EXPECT_EQ(events_->names, std::vector<std::string>{"Picked X"});
    EXPECT_EQ(chosenCapacity(), std::optional<std::string>("64GB"));
    EXPECT_TRUE(presented_);
    EXPECT_TRUE(testsupport::ui::sameColor(colourOf(host, TradeInPickerView::capacityOptionId(bare)), optionCyan));
    EXPECT_TRUE(testsupport::ui::sameColor(colourOf(host, TradeInPickerView::capacityOptionId(sized)), optionCyan));
}

TEST_F(TradeInPickerViewTest, GridPaddingAndANodeWithoutEvents)
{
    const auto padded = node(R"({"gridPadding": {"allAroundPadding": 10}, "numberOfColumns": 0})");
    padded->setUserEvents({});
    pui::ViewHost host(picker(padded), {200, 400});
    testsupport::ui::pumpUntilIdle(host);
    const auto none = host.frame("none");
    const auto modelA = host.frame("tradein.modelA");
    ASSERT_TRUE(none && modelA) << testsupport::ui::framesById(host);
    EXPECT_DOUBLE_EQ(none->origin.y, 10);
    // No columns count as one: A goes below "none", one row spacing further down.
    EXPECT_DOUBLE_EQ(modelA->origin.y, none->origin.y + 55);
    tap(host, "tradein.modelB");
    EXPECT_TRUE(events_->names.empty());
    EXPECT_EQ(chosenId(), std::optional<std::string>("tradein.modelB"));
    EXPECT_FALSE(presented_);
}

// The grid draws at most 64 columns, and the capacity section and the scroll anchor count the
// columns drawn. With 100 asked for and F70 (position 70 of 301, p = 71) restored with its
// capacity, the section goes after F70's row of 64, at 78 (71 + 71 mod 64; with 100 columns it
// would be 142, a cell the grid does not have), and with 230 ids, three whole rows of 64, after
// F70 the scroll centres the section (with rows of 100 only two rows would follow).
TEST_F(TradeInPickerViewTest, AColumnCountAboveTheGridLimitCountsTheColumnsDrawn)
{
    std::vector<TradeInDevice> devices;
    for (int filler = 1; filler <= 300; ++filler)
        devices.push_back(device(
            "F" + std::to_string(filler), filler == 70 ? std::optional<std::string>("32GB") : std::nullopt, filler));
    const auto restored = devices[69];
    useContent(tradeInContent(std::move(devices)));
    choose(restored);
    const double height = 150;
    pui::ViewHost host(
        picker(node(R"({"numberOfColumns": 100, "columnSpacing": 0, "animateScrollToPreviousSelection": false})")),
        {700, height});
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_FALSE(host.frame("selector142")) << testsupport::ui::framesById(host);
    const auto section = host.frame("selector78");
    ASSERT_TRUE(section) << testsupport::ui::framesById(host);
    EXPECT_NEAR(section->origin.y + section->size.height / 2, height / 2, 1) << "centred";
}
