#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/productcomponents/ScrollTargetModifiers.h"
#include "content/productcomponents/SyncedAccessoriesProviderData.h"
#include "content/productcomponents/SyncedAccessoriesProviderManager.h"
#include "content/productcomponents/SyncedAccessoriesProviderView.h"
#include "content/productcomponents/tests/SyncedAccessoriesTestSupport.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/modifiers/ScrollModifiers.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/ScrollBehaviors.h"

using namespace vitrane::core;
using namespace syncedaccessoriestest;
using vitrane::ui::ViewData;
namespace pui = platform::ui;
namespace vui = vitrane::ui;

namespace {

class AccessoriesDisplay : public testing::Environment {
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
};
const auto* accessoriesDisplay = testing::AddGlobalTestEnvironment(new AccessoriesDisplay);

using Layout = SyncedAccessoriesProviderData::Layout;
constexpr double itemWidth = 40;
constexpr double itemHeight = 30;

std::shared_ptr<ViewData> block(vui::ColorInfo colour, double width, double height)
{
    auto node = std::make_shared<ViewData>(vui::ViewType::rectangle);
    node->setColor(std::move(colour));
    node->setWidth(width);
    node->setHeight(height);
    return node;
}

// The header: a green bar of 100 x 20.
std::shared_ptr<ViewData> headerBlock()
{
    vui::ColorInfo colour;
    colour.colorSelection = vui::ColorSelection::hex;
    colour.hexValue = "00FF00";
    return block(colour, 100, 20);
}

// The item template: a block coloured by "A.colour", which each item reads for its own accessory.
std::shared_ptr<ViewData> itemBlock()
{
    vui::ColorInfo colour;
    colour.colorSelection = vui::ColorSelection::binding;
    colour.bindingIdentifier = "A.colour";
    return block(colour, itemWidth, itemHeight);
}

SyncedAccessoriesProviderData arrangedAs(Layout layout, double spacing = 0)
{
    SyncedAccessoriesProviderData settings;
    settings.layout = layout;
    settings.spacing = spacing;
    settings.rowSpacing = 0;
    return settings;
}

// What a line of pixels crosses: the colour of each run of red, blue or green, in order.
enum class Shade { red, blue, green };
struct Crossing {
    std::vector<Shade> runs;
    // Where each run starts, along the line.
    std::vector<int> starts;
};

Crossing cross(const pui::Bitmap& pixels, int fixed, bool alongX)
{
    Crossing crossing;
    std::optional<Shade> current;
    const int length = alongX ? pixels.width() : pixels.height();
    for (int at = 0; at < length; ++at) {
        const auto colour = alongX ? pixels.pixel(at, fixed) : pixels.pixel(fixed, at);
        std::optional<Shade> shade;
        if (testsupport::ui::sameColor(colour, pui::Color::rgb(1, 0, 0)))
            shade = Shade::red;
        else if (testsupport::ui::sameColor(colour, pui::Color::rgb(0, 0, 1)))
            shade = Shade::blue;
        else if (testsupport::ui::sameColor(colour, pui::Color::rgb(0, 1, 0)))
            shade = Shade::green;
        if (shade && shade != current) {
            crossing.runs.push_back(*shade);
            crossing.starts.push_back(at);
        }
        current = shade;
    }
    return crossing;
}

class AccessoriesScreen : public ::testing::Test {
protected:
    void TearDown() override { testsupport::drainMainLoop(); }

    // The node at the window's top left, above a black marker bar that shows where it ends.
    std::unique_ptr<pui::ViewHost> show(const std::shared_ptr<ViewData>& node, pui::Size size = {200, 300},
        pui::ContentSizeCategory sizeCategory = pui::ContentSizeCategory::large)
    {
        auto page = std::make_shared<ViewData>(vui::ViewType::vstack);
        page->setSpacing(0);
        vui::ColorInfo black;
        black.colorSelection = vui::ColorSelection::hex;
        black.hexValue = "000000";
        page->setViews({node, block(black, 200, 4)});
        const auto view = pui::VStack(pui::HorizontalAlignment::leading, 0,
            {vui::compositeView(page, provider_->contentProvider()), pui::Spacer()})
                              .frame(size.width, size.height, pui::Alignment::topLeading());
        auto host = std::make_unique<pui::ViewHost>(view, size,
            pui::EnvironmentValues().with<vui::CompositeSettingsKey>(settings_).with<pui::SizeCategoryKey>(
                sizeCategory));
        testsupport::ui::pumpUntilIdle(*host);
        return host;
    }
    // Where the black marker begins, on the left edge.
    static int markerTop(const pui::Bitmap& pixels)
    {
        for (int y = 0; y < pixels.height(); ++y) {
            if (testsupport::ui::sameColor(pixels.pixel(1, y), pui::Color::black()))
                return y;
        }
        return -1;
    }

    AccessoryPackage accessories_{{"A", "B", "A"}};
    std::shared_ptr<PackageContentProvider> provider_ = accessories_.provider();
    std::shared_ptr<vui::CompositeSettings> settings_ = vui::CompositeSettings::make();
};

} // namespace

TEST_F(AccessoriesScreen, EachArrangementDrawsTheHeaderThenOneItemPerAccessory)
{
    // Accessories A, B, A: duplicates give duplicate items, each coloured by its own content.
    const std::vector<Shade> items{Shade::red, Shade::blue, Shade::red};
    {
        const auto host = show(accessoriesNode(arrangedAs(Layout::vertical), {headerBlock(), itemBlock()}));
        const auto pixels = host->render();
        // The header is centred above the items' column.
        const auto down = cross(pixels, 100, false);
        EXPECT_EQ(down.runs, (std::vector<Shade>{Shade::green, Shade::red, Shade::blue, Shade::red}));
        ASSERT_EQ(down.starts.size(), 4u);
        EXPECT_EQ(down.starts[2] - down.starts[1], itemHeight);
        EXPECT_EQ(down.starts[3] - down.starts[2], itemHeight);
    }
    {
        const auto host = show(accessoriesNode(arrangedAs(Layout::horizontal, 5), {headerBlock(), itemBlock()}));
        const auto pixels = host->render();
        const auto down = cross(pixels, 100, false);
        ASSERT_EQ(down.runs.size(), 2u);
        const auto across = cross(pixels, down.starts[1] + 10, true);
        EXPECT_EQ(across.runs, items);
        ASSERT_EQ(across.starts.size(), 3u);
        EXPECT_EQ(across.starts[1] - across.starts[0], itemWidth + 5);
    }
    {
        // Two flexible columns over the 200 points: A and B in the first row, A in the second.
        auto settings = arrangedAs(Layout::grid, 10);
        settings.rowSpacing = 6;
        const auto host = show(accessoriesNode(settings, {headerBlock(), itemBlock()}));
        const auto pixels = host->render();
        const auto down = cross(pixels, 40, false);
        EXPECT_EQ(down.runs, (std::vector<Shade>{Shade::red, Shade::red}));
        ASSERT_EQ(down.starts.size(), 2u);
        EXPECT_EQ(down.starts[1] - down.starts[0], itemHeight + 6);
        const auto across = cross(pixels, down.starts[0] + 10, true);
        EXPECT_EQ(across.runs, (std::vector<Shade>{Shade::red, Shade::blue}));
        EXPECT_EQ(cross(pixels, down.starts[1] + 10, true).runs, std::vector<Shade>{Shade::red});
    }
    {
        auto settings = arrangedAs(Layout::scroll, 0);
        const auto host = show(accessoriesNode(settings, {headerBlock(), itemBlock()}));
        const auto pixels = host->render();
        // The scroll view spans the width; its narrower content is centred under the header.
        const auto column = cross(pixels, 100, false);
        EXPECT_EQ(column.runs, (std::vector<Shade>{Shade::green, Shade::red, Shade::blue, Shade::red}));
        ASSERT_EQ(host->scrollViews().size(), 1u);
    }
}

TEST_F(AccessoriesScreen, OnlyAccessoriesWithContentAreShownAndNoneDrawsNothing)
{
    struct Case {
        std::vector<std::string> partNumbers;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {{"A", "", "Z", "B", "C"}, {"A", "B", "C"}},
        // An empty part number never shows, though ".dot" begins with a dot.
        {{"", "Z"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        accessories_.package()->setAccessories(syncedaccessoriestest::accessories(c.partNumbers));
        const auto node = accessoriesNode(arrangedAs(Layout::vertical), {headerBlock(), itemBlock()});
        const auto host = show(node);
        const auto manager = SyncedAccessoriesProviderManager::registered(node->statePropertyKey());
        ASSERT_TRUE(manager);
        EXPECT_EQ(SyncedAccessoriesProviderView(manager, node).shownPartNumbers(), c.shown);
        const auto pixels = host->render();
        if (c.shown.empty()) {
            // Not even the header: the marker starts at the top.
            EXPECT_TRUE(cross(pixels, 100, false).runs.empty());
            EXPECT_EQ(markerTop(pixels), 0);
        } else {
            EXPECT_EQ(cross(pixels, 100, false).runs.front(), Shade::green);
        }
    }
}

TEST_F(AccessoriesScreen, MissingChildrenAreDrawnAsBlankNodes)
{
    // One child: the header, and blank items (the item template only would be red or blue).
    const auto host = show(accessoriesNode(arrangedAs(Layout::vertical), {headerBlock()}));
    const auto down = cross(host->render(), 100, false);
    EXPECT_EQ(down.runs, std::vector<Shade>{Shade::green});
    // None: nothing coloured, and nothing fails.
    const auto bare = show(accessoriesNode(arrangedAs(Layout::vertical)));
    EXPECT_TRUE(cross(bare->render(), 100, false).runs.empty());
}

TEST_F(AccessoriesScreen, AListChangeRedrawsTheItems)
{
    const auto node = accessoriesNode(arrangedAs(Layout::vertical), {headerBlock(), itemBlock()});
    const auto host = show(node);
    accessories_.package()->setAccessories(syncedaccessoriestest::accessories({"B"}));
    testsupport::drainMainLoop();
    testsupport::ui::pumpUntilIdle(*host);
    EXPECT_EQ(cross(host->render(), 100, false).runs, (std::vector<Shade>{Shade::green, Shade::blue}));
}

TEST_F(AccessoriesScreen, ABottomInsetAddsASpacerAfterTheItemsOnly)
{
    const auto itemsAndEnd = [&](vui::CodableEdgeInsets inset) {
        auto settings = arrangedAs(Layout::vertical);
        settings.contentInset = inset;
        const auto host = show(accessoriesNode(settings, {headerBlock(), itemBlock()}));
        const auto pixels = host->render();
        const auto down = cross(pixels, 100, false);
        return std::pair(down.starts, markerTop(pixels));
    };
    const auto [plainStarts, plainEnd] = itemsAndEnd({});
    const auto [insetStarts, insetEnd] = itemsAndEnd({0, 0, 12, 0});
    // The header is padded by the bottom inset too; the items follow it directly.
    ASSERT_EQ(plainStarts.size(), 4u);
    ASSERT_EQ(insetStarts.size(), 4u);
    EXPECT_EQ(insetStarts[0], plainStarts[0]);
    EXPECT_EQ(insetStarts[1] - insetStarts[0], plainStarts[1] - plainStarts[0] + 12);
    EXPECT_EQ(insetStarts[3] - insetStarts[1], plainStarts[3] - plainStarts[1]);
    // After the last item: at least 12 more than without the inset.
    EXPECT_GE((insetEnd - insetStarts[3]) - (plainEnd - plainStarts[3]), 12);
}

TEST_F(AccessoriesScreen, AGridFallsBackByTextSize)
{
    using Category = pui::ContentSizeCategory;
    // A, B, A in two columns: the second row holds one red block under the first.
    struct Case {
        const char* name;
        Category current;
        std::optional<Category> verticalAbove;
        std::optional<Category> scrollAbove;
        // The arrangement drawn: items down one column, across one row, or two per row.
        std::vector<Shade> down;
        std::vector<Shade> across;
    };
    const auto unknown = static_cast<Category>(40);
    const std::vector<Case> cases{
        {"vertical above large", Category::accessibilityLarge, Category::large, std::nullopt,
            {Shade::red, Shade::blue, Shade::red}, {Shade::red}},
        {"not above itself", Category::accessibilityLarge, Category::accessibilityLarge, std::nullopt,
            {Shade::red, Shade::red}, {Shade::red, Shade::blue}},
        {"horizontal above medium", Category::accessibilityLarge, Category::accessibilityLarge, Category::medium,
            {Shade::red}, {Shade::red, Shade::blue, Shade::red}},
        {"an unknown size is above every threshold", unknown, Category::accessibilityExtraExtraExtraLarge, std::nullopt,
            {Shade::red, Shade::blue, Shade::red}, {Shade::red}},
        {"an unknown threshold is never passed", Category::accessibilityExtraExtraExtraLarge, unknown, unknown,
            {Shade::red, Shade::red}, {Shade::red, Shade::blue}},
    };
    for (const auto& c : cases) {
        auto settings = arrangedAs(Layout::grid, 4);
        settings.rowSpacing = 4;
        auto node = accessoriesNode(settings, {headerBlock(), itemBlock()});
        node->setLayoutVerticallyForSizeCategoryLargerThan(c.verticalAbove);
        node->setScrollForSizeCategoryLargerThan(c.scrollAbove);
        const auto host = show(node, {200, 300}, c.current);
        const auto pixels = host->render();
        // The first item's column and row.
        const auto header = cross(pixels, 100, false);
        ASSERT_FALSE(header.runs.empty()) << c.name;
        int firstX = -1;
        int firstY = -1;
        for (int y = header.starts.front() + 20; y < pixels.height() && firstX < 0; ++y) {
            const auto row = cross(pixels, y, true);
            if (!row.runs.empty() && row.runs.front() == Shade::red) {
                firstX = row.starts.front();
                firstY = y;
            }
        }
        ASSERT_GE(firstX, 0) << c.name;
        auto down = cross(pixels, firstX + 5, false).runs;
        std::erase(down, Shade::green);
        EXPECT_EQ(down, c.down) << c.name;
        EXPECT_EQ(cross(pixels, firstY + 5, true).runs, c.across) << c.name;
    }
}

TEST_F(AccessoriesScreen, ANegativeColumnCountDrawsAGridWithoutColumns)
{
    const auto drawn = [&](std::int64_t columns) {
        auto settings = arrangedAs(Layout::grid);
        settings.columns = columns;
        return show(accessoriesNode(settings, {headerBlock(), itemBlock()}))->render().pngData();
    };
    const auto none = drawn(0);
    EXPECT_EQ(drawn(-2), none);
    EXPECT_NE(drawn(2), none);
    // A count beyond any screen is bounded before the grid is built.
    EXPECT_EQ(drawn(1'000'000'000'000), drawn(maximumSyncedAccessoriesColumns));
}

TEST_F(AccessoriesScreen, AViewAlignedHorizontalScrollEndsADragOnAnItem)
{
    accessories_.package()->setAccessories(
        syncedaccessoriestest::accessories({"A", "B", "A", "B", "A", "B", "A", "B"}));
    testsupport::drainMainLoop();
    struct Case {
        vui::ScrollViewTargetBehavior behavior;
        double settled;
    };
    for (const auto& c :
        {Case{vui::ScrollViewTargetBehavior::viewAligned, 40}, Case{vui::ScrollViewTargetBehavior::normal, 50}}) {
        auto settings = arrangedAs(Layout::scroll);
        settings.scrollLayout = SyncedAccessoriesProviderData::ScrollLayout::horizontal;
        auto node = accessoriesNode(settings, {headerBlock(), itemBlock()});
        node->setScrollTargetBehavior(c.behavior);
        const auto host = show(node);
        const auto scrolls = host->scrollViews();
        ASSERT_EQ(scrolls.size(), 1u);
        const auto frame = scrolls.front().frame;
        ASSERT_GT(scrolls.front().contentSize.width, frame.size.width);
        const double y = frame.origin.y + frame.size.height / 2;
        host->pointerDown({150, y});
        host->pointerMove({125, y});
        host->pointerMove({100, y});
        host->pointerUp({100, y});
        testsupport::ui::pumpUntilIdle(*host);
        const auto state = host->scrollView(scrolls.front().handle);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->contentOffset.x, c.settled) << static_cast<int>(c.behavior);
        // Snapped, the second item shows whole at the leading edge; else only its last 30 points.
        const auto row = cross(host->render(), static_cast<int>(y), true);
        ASSERT_GE(row.runs.size(), 2u);
        EXPECT_EQ(row.runs.front(), Shade::blue);
        EXPECT_EQ(row.starts[1] - row.starts[0], c.settled == 40 ? 40 : 30);
    }
}

TEST_F(AccessoriesScreen, ClippingIsSwitchedOffOnlyWhenTheNodeSaysSo)
{
    for (bool clips : {true, false}) {
        auto node = accessoriesNode(arrangedAs(Layout::scroll), {headerBlock(), itemBlock()});
        node->setScrollClipsContent(clips);
        // 70 points high: the header, the spacing and a scroll view 42 high over 90 points of items.
        const auto view = pui::VStack(pui::HorizontalAlignment::leading, 0,
            {SyncedAccessoriesProviderView::make(node, provider_).frame(200, 70), pui::Spacer()})
                              .frame(200, 300, pui::Alignment::topLeading());
        pui::ViewHost host(view, {200, 300}, pui::EnvironmentValues().with<vui::CompositeSettingsKey>(settings_));
        testsupport::ui::pumpUntilIdle(host);
        const auto column = cross(host.render(), 100, false);
        const std::vector<Shade> clipped{Shade::green, Shade::red, Shade::blue};
        const std::vector<Shade> beyond{Shade::green, Shade::red, Shade::blue, Shade::red};
        EXPECT_EQ(column.runs, clips ? clipped : beyond) << clips;
    }
}

TEST(AccessoriesScrollTargets, TheContentModifiersMatchTheEngines)
{
    AccessoryPackage accessories;
    const auto provider = accessories.provider();
    const auto content = pui::View(pui::HStack({pui::Text("a")}));
    for (auto behavior : {vui::ScrollViewTargetBehavior::normal, vui::ScrollViewTargetBehavior::paging,
             vui::ScrollViewTargetBehavior::viewAligned}) {
        auto node = std::make_shared<ViewData>(vui::ViewType::scrollView);
        node->setScrollTargetBehavior(behavior);
        EXPECT_EQ(ScrollTargetModifier<PackageContentProvider>(node, provider).body(content).description(),
            vui::ScrollTargetModifier(node, provider->contentProvider()).body(content).description());
        EXPECT_EQ(ScrollTargetLayoutModifier<PackageContentProvider>(node, provider).body(content).description(),
            vui::ScrollTargetLayoutModifier(node, provider->contentProvider()).body(content).description());
    }
}
