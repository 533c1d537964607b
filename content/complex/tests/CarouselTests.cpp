#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "content/complex/Carousel.h"
#include "content/complex/CarouselContentViewModifier.h"
#include "content/complex/CarouselData.h"
#include "content/complex/RotatedVStack.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/AccessibilityTree.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace std::chrono_literals;
using namespace vitrane::core;
namespace pui = platform::ui;
using testsupport::decoded;
using testsupport::ui::sameColor;

namespace {

constexpr pui::Size carouselArea{1000, 600};

// The colours items are drawn in, one per identifier.
const std::vector<pui::Color> itemColors{
    pui::Color(1, 0, 0), pui::Color(0, 0.6, 0), pui::Color(0, 0, 1), pui::Color(1, 0.6, 0), pui::Color(0.5, 0, 0.5)};

pui::Color itemColor(const std::string& identifier)
{
    return itemColors[static_cast<std::size_t>(identifier.back() - '0') % itemColors.size()];
}

// Settings whose items are "item0", "item1", ... and whose other keys come from `json`.
CarouselData carouselSettings(int items, const std::string& json = "")
{
    std::string bindings;
    for (int i = 0; i < items; ++i)
        bindings += std::string(i ? ", " : "") + R"({"displayName": "Item", "identifier": "item)" + std::to_string(i)
            + R"("})";
    return decoded<CarouselData>(
        R"({"bindingIdentifiers": [)" + bindings + "]" + (json.empty() ? "" : ", " + json) + "}");
}

// Captures what the program writes to standard output during a test.
class StandardOutputCapture {
public:
    StandardOutputCapture()
        : descriptor_(::memfd_create("carousel-output", MFD_CLOEXEC))
        , previous_(foundation::logging::SynchronizedTextOutputStream::setStandardOutput(
              std::make_shared<foundation::logging::SynchronizedTextOutputStream>(descriptor_)))
    {
    }
    ~StandardOutputCapture()
    {
        foundation::logging::SynchronizedTextOutputStream::setStandardOutput(previous_);
        ::close(descriptor_);
    }
    std::string text() const
    {
        std::string text;
        char buffer[4096];
        off_t offset = 0;
        for (;;) {
            const auto got = ::pread(descriptor_, buffer, sizeof buffer, offset);
            if (got <= 0)
                return text;
            text.append(buffer, static_cast<std::size_t>(got));
            offset += got;
        }
    }

private:
    int descriptor_;
    std::shared_ptr<foundation::logging::SynchronizedTextOutputStream> previous_;
};

struct PageTracker final : vitrane::ui::EventTracker {
    void track(const vitrane::ui::Event& event) override
    {
        std::string page;
        for (const auto& value : event.eventValues()) {
            if (value.name == "Page")
                page = value.value;
        }
        pages.emplace_back(event.eventName(), page);
    }
    std::vector<std::pair<std::string, std::string>> pages;
};

class CarouselView : public ::testing::Test {
protected:
    void SetUp() override { vitrane::ui::AnalyticsStub::shared().setTracker(tracker); }
    void TearDown() override
    {
        vitrane::ui::AnalyticsStub::shared().setTracker(nullptr);
        host.reset();
        testsupport::drainMainLoop();
    }

    Carousel make(CarouselData data, std::int64_t index = 0, bool fullScreen = false)
    {
        Carousel::ItemBuilder items = [](const std::shared_ptr<vitrane::ui::ViewData>&,
                                          const std::string& identifier) -> std::optional<pui::View> {
            return pui::View(itemColor(identifier)).id(pui::ViewId(identifier));
        };
        Carousel::ItemBuilder buttons = [](const std::shared_ptr<vitrane::ui::ViewData>&,
                                            const std::string& identifier) -> std::optional<pui::View> {
            return pui::View(pui::Color::black()).frame(40, 40).id(pui::ViewId("close." + identifier));
        };
        return Carousel(
            nullptr, index, fullScreen, false, false, [this](std::int64_t page) { scrolled.push_back(page); },
            std::move(data), face, std::make_shared<vitrane::ui::ViewData>(), std::make_shared<vitrane::ui::ViewData>(),
            device, items, buttons);
    }
    void show(CarouselData data, std::int64_t index = 0, pui::Size size = carouselArea)
    {
        host = std::make_unique<pui::ViewHost>(
            pui::makeView(std::make_shared<const Carousel>(make(std::move(data), index))), size,
            pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(settings));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host));
    }
    std::optional<pui::Rect> frame(const std::string& id) const { return host->frame(pui::ViewId(id)); }
    void pump() { ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host)); }
    void advance(std::chrono::milliseconds by) { testsupport::ui::advanceClock(*host, by); }
    void drag(pui::Point from, double dx)
    {
        host->pointerDown(from);
        for (int step = 1; step <= 4; ++step) {
            host->pointerMove({from.x + dx * step / 4, from.y});
            pump();
        }
        host->pointerUp({from.x + dx, from.y});
        pump();
    }
    void tap(const std::string& id)
    {
        const auto found = frame(id);
        ASSERT_TRUE(found) << id;
        testsupport::ui::tapAt(*host, testsupport::ui::centerOf(*found));
        pump();
    }
    pui::Color pixel(double x, double y) const
    {
        return host->render(1, pui::Color::white()).pixel(static_cast<int>(x), static_cast<int>(y));
    }
    bool described(const std::string& text) const { return host->description().find(text) != std::string::npos; }

    platform::ManualClock& clock = testsupport::ui::manualClock();
    platform::ScopedClock scopedClock{clock};
    std::shared_ptr<PackageContentProvider> provider = PackageContentProvider::make(Package::make());
    std::shared_ptr<vitrane::ui::ContentProvider> face = provider->contentProvider();
    std::shared_ptr<vitrane::ui::CompositeSettings> settings = vitrane::ui::CompositeSettings::make();
    std::shared_ptr<vitrane::ui::DeviceProperties> device = vitrane::ui::DeviceProperties::make();
    std::shared_ptr<PageTracker> tracker = std::make_shared<PageTracker>();
    std::vector<std::int64_t> scrolled;
    std::unique_ptr<pui::ViewHost> host;
};

} // namespace

TEST(CarouselGeometryTests, WidthsStridesAndRestingOffsets)
{
    struct Case {
        const char* what;
        CarouselGeometry geometry;
        double itemWidth;
        double restingOffset;
    };
    const auto base = [](bool peeksLeft, std::int64_t index) {
        CarouselGeometry g;
        g.count = 4;
        g.pagesOnScreen = 2;
        g.width = 1000;
        g.spacing = 10;
        g.peek = 0.5;
        g.peeksOnTheLeft = peeksLeft;
        g.index = index;
        return g;
    };
    auto zoomed = base(true, 2);
    zoomed.isWide = zoomed.isFullScreen = true;
    zoomed.pagesOnScreen = 1;
    auto widening = zoomed;
    widening.isFullScreen = false;
    widening.index = 1;
    auto wideModal = base(false, 0);
    wideModal.zoomToFill = false;
    wideModal.landscapeModal = true;
    wideModal.isWide = true;
    auto empty = base(true, 0);
    empty.count = 0;
    auto single = base(true, 0);
    single.count = 1;
    const std::vector<Case> cases{
        {"right-only peek at index 1", base(false, 1), 392, -402},
        {"right-only peek at index 0", base(false, 0), 392, 0},
        {"peeks on both sides at index 0", base(true, 0), 970.0 / 3, 970.0 / 3 * 0.5 + 10},
        {"zoomed full screen at index 2", zoomed, 1000, -2 * 1010},
        {"widening zoomed row keeps the left peek", widening, 1000, 1000 * 0.5 + 10 - 1010},
        {"wide landscape modal keeps the narrow width", wideModal, 392, 0},
        {"no items", empty, 970.0 / 3, 0},
        {"one item", single, 970.0 / 3, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.geometry.itemWidth(), c.itemWidth, 1e-9) << c.what;
        EXPECT_NEAR(c.geometry.pageStride(), c.itemWidth + 10, 1e-9) << c.what;
        EXPECT_NEAR(c.geometry.restingOffset(), c.restingOffset, 1e-9) << c.what;
    }
    EXPECT_FALSE(single.isDragEnabled());
    EXPECT_TRUE(empty.isDragEnabled());
    EXPECT_FALSE(zoomed.isDragEnabled());
    auto modalFullScreen = wideModal;
    modalFullScreen.isFullScreen = true;
    EXPECT_TRUE(modalFullScreen.isDragEnabled());
}

TEST(CarouselGeometryTests, DragsEndOnTheNearestPageWithinTheItems)
{
    struct Case {
        std::int64_t count;
        std::int64_t from;
        double strides;
        std::int64_t to;
    };
    for (const auto& c : std::vector<Case>{{4, 0, -0.5, 1}, {4, 0, -0.49, 0}, {4, 1, 3, 0}, {4, 0, -10, 3},
             {4, 2, 0.5, 2}, {4, 2, 0.51, 1}, {4, 2, 0, 2}, {0, 0, -3, 0}}) {
        CarouselGeometry g;
        g.count = c.count;
        g.width = 1000;
        g.pagesOnScreen = 2;
        g.peek = 0.5;
        g.peeksOnTheLeft = false;
        g.index = c.from;
        EXPECT_EQ(g.targetPage(c.strides * g.pageStride()), c.to) << c.from << " by " << c.strides << " of " << c.count;
    }
}

TEST(CarouselGeometryTests, SettingsWithoutAUsableWidthDrawNothingAndKeepThePage)
{
    struct Case {
        const char* what;
        std::int64_t pages;
        double peek;
        double spacing;
    };
    for (const auto& c :
        std::vector<Case>{{"no pages and no peek", 0, 0, 10}, {"peeks cancelling the pages", 1, -0.5, 10},
            {"spacing wider than the area", 2, 0.1, 600}, {"an item of width 0 and no spacing", 1, 0, 1000}}) {
        CarouselGeometry g;
        g.count = 3;
        g.width = 1000;
        g.pagesOnScreen = c.pages;
        g.peek = c.peek;
        g.spacing = c.spacing;
        g.peeksOnTheLeft = true;
        g.index = 1;
        if (std::string(c.what) == "an item of width 0 and no spacing") {
            g.spacing = 0;
            g.width = 0;
        }
        EXPECT_FALSE(g.isDrawable()) << c.what;
        EXPECT_EQ(g.targetPage(-5000), 1) << c.what;
        EXPECT_EQ(g.restingOffset(), 0) << c.what;
    }
}

TEST(CarouselModifierTests, FramesAndCornersFollowTheWideStateAndTheStyle)
{
    const auto provider = PackageContentProvider::make(Package::make());
    struct Case {
        const char* what;
        bool wide;
        CarouselData data;
        pui::Size frame;
        double radius;
    };
    auto modal = decoded<CarouselData>(R"({"fullScreenStyle": "Landscape Modal", "itemCornerRadius": 8})");
    auto zoomed = decoded<CarouselData>(R"({"itemCornerRadius": 8})");
    auto varied = zoomed;
    varied.variations.emplace_back("landscape", vitrane::ui::Condition::any(),
        decoded<CarouselData>(R"({"fullScreenStyle": "Landscape Modal", "itemCornerRadius": 8})"));
    const std::vector<Case> cases{
        {"not wide, landscape modal", false, modal, {300, 600}, 8},
        {"not wide, zoomed", false, zoomed, {300, 600}, 8},
        {"wide landscape modal", true, modal, {600, 300}, 8},
        {"wide zoomed", true, zoomed, {300, 600}, 0},
        {"wide, a holding variation selects the modal", true, varied, {600, 300}, 8},
    };
    for (const auto& c : cases) {
        const CarouselContentViewModifier modifier{
            pui::Binding<bool>::constant(c.wide), c.data, 300, {1000, 600}, provider->contentProvider()};
        EXPECT_EQ(modifier.frameSize(), c.frame) << c.what;
        EXPECT_EQ(modifier.cornerRadius(), c.radius) << c.what;
        // Drawn: clipped to that radius, in a frame of that size against the leading edge.
        const auto drawn
            = modifier.body(pui::View(pui::Color::red()).id("item")).frame(1000, 600, pui::Alignment::topLeading());
        pui::ViewHost host(drawn, {1000, 600});
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(host.frame(pui::ViewId("item"))->size, c.frame) << c.what;
        const auto bitmap = host.render(1, pui::Color::white());
        EXPECT_EQ(sameColor(bitmap.pixel(0, 0), pui::Color::red(), 0.1), c.radius == 0) << c.what;
        EXPECT_TRUE(sameColor(bitmap.pixel(10, 10), pui::Color::red())) << c.what;
    }
}

TEST(CarouselModifierTests, ModalTransitionShowsTheDestinationOnAWhiteBackdropInsteadOfTheContent)
{
    bool presented = false;
    int contentBuilt = 0;
    const auto binding = pui::Binding<bool>([&] { return presented; }, [&](bool value) { presented = value; });
    const auto view = fullScreenModal(pui::View(pui::Color::red()).id("content"), binding,
        [] { return pui::View(pui::Color::blue()).frame(100, 100).id("destination"); });
    const auto lazy = pui::makeView<ModalTransition>(
        binding,
        [&] {
            ++contentBuilt;
            return pui::View(pui::Color::red());
        },
        [] { return pui::View(); });
    {
        pui::ViewHost host(pui::VStack({view, lazy}), {400, 1800}, {});
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_TRUE(host.frame(pui::ViewId("content")));
        EXPECT_FALSE(host.frame(pui::ViewId("destination")));
        EXPECT_EQ(contentBuilt, 1);
    }
    presented = true;
    contentBuilt = 0;
    pui::ViewHost host(view, {800, 1000}, {});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_FALSE(host.frame(pui::ViewId("content")));
    EXPECT_EQ(host.frame(pui::ViewId("destination")), (pui::Rect{{350, 450}, {100, 100}}));
    const auto bitmap = host.render(1, pui::Color::black());
    // The white backdrop is 375 x 812, centred.
    EXPECT_TRUE(sameColor(bitmap.pixel(400 - 187 + 2, 500 - 406 + 2), pui::Color::white()));
    EXPECT_TRUE(sameColor(bitmap.pixel(400 - 187 - 3, 500), pui::Color::black()));
    EXPECT_TRUE(sameColor(bitmap.pixel(400, 500 + 406 + 3), pui::Color::black()));
    EXPECT_TRUE(sameColor(bitmap.pixel(400, 500), pui::Color::blue()));
    pui::ViewHost lazyHost(lazy, {400, 900}, {});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(lazyHost));
    EXPECT_EQ(contentBuilt, 0);
}

TEST(CarouselModifierTests, RotationTurnsTheDrawingAboutTheAnchorAndKeepsTheLayout)
{
    const RotateTransitionModifier none{0, pui::UnitPoint::center()};
    const RotateTransitionModifier quarter{90, pui::UnitPoint::center()};
    EXPECT_EQ(none.radians(), 0);
    EXPECT_DOUBLE_EQ(quarter.radians(), std::numbers::pi / 2);
    // A 200 x 40 bar turned a quarter about its centre stands 40 x 200.
    const auto bar = quarter.body(pui::View(pui::Color::red()).frame(200, 40).id("bar"));
    pui::ViewHost host(bar.frame(300, 300), {300, 300});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_EQ(host.frame(pui::ViewId("bar")), (pui::Rect{{50, 130}, {200, 40}}));
    const auto bitmap = host.render(1, pui::Color::white());
    EXPECT_TRUE(sameColor(bitmap.pixel(150, 60), pui::Color::red()));
    EXPECT_TRUE(sameColor(bitmap.pixel(60, 150), pui::Color::white()));
}

TEST(CarouselModifierTests, RotatedStackRunsFromTheBottomLeftCornerToTheRight)
{
    const auto stack = pui::makeView<RotatedVStack>(10, [] {
        return pui::Group({pui::View(pui::Color::red()).frame(60, 100), pui::View(pui::Color::blue()).frame(60, 100)});
    });
    pui::ViewHost host(stack.frame(400, 300), {400, 300});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    const auto bitmap = host.render(1, pui::Color::white());
    // Each item lies on its side: 100 wide, 60 high, against the bottom edge.
    EXPECT_TRUE(sameColor(bitmap.pixel(2, 298), pui::Color::red()));
    EXPECT_TRUE(sameColor(bitmap.pixel(98, 242), pui::Color::red()));
    EXPECT_TRUE(sameColor(bitmap.pixel(50, 236), pui::Color::white()));
    EXPECT_TRUE(sameColor(bitmap.pixel(105, 270), pui::Color::white()));
    EXPECT_TRUE(sameColor(bitmap.pixel(112, 298), pui::Color::blue()));
    EXPECT_TRUE(sameColor(bitmap.pixel(208, 242), pui::Color::blue()));
    EXPECT_TRUE(sameColor(bitmap.pixel(215, 270), pui::Color::white()));
}

TEST_F(CarouselView, PeeksSpacingAndTheRestingOffsetPlaceTheItems)
{
    show(carouselSettings(4, R"("pagesOnScreen": 2, "peekSize": 0.5, "peeksOnTheLeft": false)"));
    // Paging area: below the 50-point margin, above the page control and the bottom margin.
    const auto first = *frame("item0");
    EXPECT_NEAR(first.minX(), 0, 1e-6);
    EXPECT_NEAR(first.width(), 392, 1e-6);
    EXPECT_NEAR(frame("item1")->minX(), 402, 1e-6);
    EXPECT_NEAR(first.minY(), 50, 1e-6);
    EXPECT_TRUE(described("PageControl(pages: 4, current: 0)"));

    StandardOutputCapture output;
    drag({500, first.midY()}, -210);
    EXPECT_EQ(scrolled, std::vector<std::int64_t>{1});
    EXPECT_NEAR(frame("item1")->minX(), 0, 1e-6);
    EXPECT_NE(output.text().find("Carousel Translation: -210\n"), std::string::npos) << output.text();
    EXPECT_TRUE(described("PageControl(pages: 4, current: 1)"));
}

TEST_F(CarouselView, DragsPageAndTrackThePageNumberWhenItChanges)
{
    show(carouselSettings(4, R"("pagesOnScreen": 1, "peekSize": 0, "peeksOnTheLeft": false,
        "userEvents": [{"eventTrigger": "tapped", "eventName": "tap"},
                       {"eventTrigger": "scrolledToPage", "eventName": "paged"},
                       {"eventTrigger": "scrolledToPage", "eventName": "second"}])"));
    const double y = frame("item0")->midY();
    drag({500, y}, -100);
    EXPECT_EQ(scrolled, std::vector<std::int64_t>{0});
    EXPECT_TRUE(tracker->pages.empty());
    drag({900, y}, -1700);
    EXPECT_EQ(scrolled, (std::vector<std::int64_t>{0, 2}));
    EXPECT_EQ(tracker->pages, (std::vector<std::pair<std::string, std::string>>{{"paged", "3"}}));
    EXPECT_NEAR(frame("item2")->minX(), 0, 1e-6);
}

TEST_F(CarouselView, WithoutItemsOrWithOneThereIsNothingToPage)
{
    show(carouselSettings(3, R"("omitList": ["item0", "item1", "item2"])"));
    EXPECT_FALSE(described("PageControl"));
    EXPECT_FALSE(frame("item0"));
    drag({500, 300}, -300);
    EXPECT_TRUE(tracker->pages.empty());

    show(carouselSettings(2, R"("omitList": ["item1"], "peekSize": 0, "spacing": 0)"));
    EXPECT_FALSE(described("PageControl"));
    const auto only = *frame("item0");
    EXPECT_NEAR(only.minX(), 0, 1e-6);
    drag({500, only.midY()}, -600);
    EXPECT_TRUE(scrolled.empty());
    EXPECT_NEAR(frame("item0")->minX(), 0, 1e-6);

    // An item narrower than the area sits in its middle.
    show(carouselSettings(1, R"("pagesOnScreen": 2, "peekSize": 0, "spacing": 0)"));
    EXPECT_NEAR(frame("item0")->midX(), 500, 1e-6);
}

TEST_F(CarouselView, ThePageControlMarksTheCurrentPage)
{
    show(carouselSettings(3), 1, {400, 400});
    const auto bitmap = host->render(1, pui::Color::white());
    // Three dots centred under the paging area, 8 apart: the middle one is the current page.
    const double dotsY = 400 - 50 - 23 - 4;
    std::vector<pui::Color> dots;
    for (const double x : {200.0 - 16, 200.0, 200.0 + 16})
        dots.push_back(bitmap.pixel(static_cast<int>(x), static_cast<int>(dotsY)));
    EXPECT_TRUE(sameColor(dots[1], pui::Color::gray(), 0.05));
    EXPECT_TRUE(sameColor(dots[0], pui::Color::gray(0.7), 0.05));
    EXPECT_TRUE(sameColor(dots[2], pui::Color::gray(0.7), 0.05));
}

TEST_F(CarouselView, ATapExpandsToZoomedFullScreenAfterTheAnimationTime)
{
    auto data = carouselSettings(3, R"("pagesOnScreen": 2, "fullScreenAnimationDuration": 1, "itemCornerRadius": 0,
        "fullscreenBackgroundColor": {"red": 0, "green": 1, "blue": 0, "alpha": 1, "colorSelection": "RGB"},
        "onExpandActions": [{"action": "setData", "key": "expanded"}])");
    show(data);
    tap("item1");
    ASSERT_EQ(settings->stateProperties.count("expanded"), 1u);
    settings->stateProperties.erase("expanded");
    // Widened at once (margins gone, item as wide as the area), not yet full screen.
    EXPECT_NEAR(frame("item1")->width(), 1000, 1e-6);
    EXPECT_NEAR(frame("item1")->minY(), 0, 1e-6);
    EXPECT_TRUE(frame("close.item1"));
    // Taps and drags during the expansion are ignored.
    tap("item1");
    drag({500, 300}, -600);
    EXPECT_TRUE(scrolled.empty());
    EXPECT_EQ(settings->stateProperties.count("expanded"), 0u);

    advance(999ms);
    EXPECT_FALSE(described("Color(#00ff00)"));
    advance(1ms);
    pump();
    // Full screen: the row stands at -index x stride and cannot be dragged.
    EXPECT_NEAR(frame("item1")->minX(), 0, 1e-6);
    EXPECT_FALSE(described("PageControl"));
    EXPECT_TRUE(sameColor(pixel(100, 300), itemColor("item1")));
    EXPECT_TRUE(described("Color(#00ff00)")) << "the full-screen background";
    drag({500, 300}, -600);
    EXPECT_TRUE(scrolled.empty());
    EXPECT_NEAR(frame("item1")->minX(), 0, 1e-6);
    EXPECT_EQ(settings->stateProperties.count("expanded"), 0u) << "the expand actions ran once";
}

TEST_F(CarouselView, CollapsingRunsItsActionsAtOnceAndNarrowsAfterTheBuffer)
{
    show(carouselSettings(2, R"("fullScreenAnimationDuration": 1, "collapseActionBuffer": 1.5,
        "fullScreenAnimation": {"animationType": "none"},
        "onCollapseActions": [{"action": "setData", "key": "collapsed"}])"));
    const double narrow = frame("item0")->width();
    tap("item0");
    advance(1000ms);
    pump();
    ASSERT_TRUE(frame("close.item0"));
    tap("close.item0");
    EXPECT_EQ(settings->stateProperties.count("collapsed"), 1u);
    // Still wide and disabled: a tap on the item does not expand again.
    EXPECT_NEAR(frame("item0")->width(), 1000, 1e-6);
    settings->stateProperties.erase("collapsed");
    advance(999ms);
    tap("close.item0");
    EXPECT_EQ(settings->stateProperties.count("collapsed"), 0u);
    advance(1ms);
    pump();
    EXPECT_NEAR(frame("item0")->width(), 1000, 1e-6) << "narrowed only after the buffer";
    advance(500ms);
    pump();
    EXPECT_NEAR(frame("item0")->width(), narrow, 1e-6);
    EXPECT_FALSE(frame("close.item0"));
}

TEST_F(CarouselView, TheLandscapeModalStandsInUntilDone)
{
    show(carouselSettings(2, R"("fullScreenStyle": "Landscape Modal", "fullScreenAnimationDuration": 0.5,
        "peekSize": 0, "peeksOnTheLeft": false, "onCollapseActions": [{"action": "setData", "key": "collapsed"}])"),
        0, {800, 1000});
    tap("item0");
    advance(500ms);
    pump();
    EXPECT_TRUE(described("  Behaves differently on device  "));
    EXPECT_TRUE(described("Done"));
    // The modal: white, 375 x 812, centred; its carousel's first item lies on its side with its
    // bottom-left corner at the bottom-left of its paging area.
    const auto bitmap = host->render(1, pui::Color::black());
    EXPECT_TRUE(sameColor(bitmap.pixel(400 - 187 + 2, 500 - 406 + 2), pui::Color::white()));
    EXPECT_TRUE(sameColor(bitmap.pixel(400 - 187 - 3, 500), pui::Color::black()));
    const double modalLeft = 400 - 187.5;
    const double modalBottom = 500 + 406;
    // Bar 44 high; the second carousel shows its 50-point margins and no page control.
    const double areaBottom = modalBottom - 50;
    EXPECT_TRUE(
        sameColor(bitmap.pixel(static_cast<int>(modalLeft + 2), static_cast<int>(areaBottom - 2)), itemColor("item0")));

    // Escape collapses the presenter; the modal stays until "Done", which runs no actions.
    auto tree = host->accessibilityTree();
    std::function<bool(const pui::AccessibilityNode&)> escape = [&](const pui::AccessibilityNode& node) {
        if (node.perform(pui::AccessibilityActionKind::escape))
            return true;
        for (const auto& child : node.children) {
            if (escape(child))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(escape(tree));
    pump();
    EXPECT_EQ(settings->stateProperties.count("collapsed"), 1u);
    settings->stateProperties.erase("collapsed");
    EXPECT_TRUE(described("  Behaves differently on device  "));
    advance(1000ms);
    pump();
    testsupport::ui::tapAt(*host, {modalLeft + 375 - 20, 500 - 406 + 22});
    pump();
    EXPECT_FALSE(described("  Behaves differently on device  "));
    EXPECT_TRUE(frame("item0"));
    EXPECT_EQ(settings->stateProperties.count("collapsed"), 0u);
}

TEST_F(CarouselView, LandscapeMarginsFallBackToThePortraitOnes)
{
    // A new description takes its default device on the next turn of the main queue.
    testsupport::drainMainLoop();
    vitrane::ui::PreviewDeviceProperties landscape;
    landscape.orientation = vitrane::ui::DeviceOrientation::landscape;
    device->setPreviewDeviceProperties(landscape);
    show(carouselSettings(1, R"("topCollapsibleMargin": 30)"));
    EXPECT_NEAR(frame("item0")->minY(), 30, 1e-6);
    show(carouselSettings(1, R"("topCollapsibleMargin": 30, "topCollapsibleMarginLandscape": 0)"));
    EXPECT_NEAR(frame("item0")->minY(), 0, 1e-6);
    device->setPreviewDeviceProperties({});
    pump();
    EXPECT_NEAR(frame("item0")->minY(), 30, 1e-6) << "the carousel follows the orientation";
}

TEST_F(CarouselView, DelayedStepsComingDueAfterTheViewHasGoneDoNothing)
{
    show(carouselSettings(2, R"("fullScreenAnimationDuration": 1, "collapseActionBuffer": 2)"));
    tap("item0");
    advance(1000ms);
    pump();
    tap("close.item0");
    host.reset();
    testsupport::drainMainLoop();
    // The enabling and narrowing steps come due with no carousel left.
    clock.advance(3s);
    testsupport::drainMainLoop();
    show(carouselSettings(2));
    EXPECT_TRUE(described("PageControl(pages: 2, current: 0)"));
}
