// The selected node's highlight over a page, rendered by the headless host: nothing without a
// selection, bounds or a single page; the box over the node's bounds with the label above it.
#include <gtest/gtest.h>

#include <limits>

#include "app/lifecycle/Lifecycle.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/ViewSelectionModifier.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/modifiers/ViewBoundsPreference.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::app;
namespace ui = vitrane::ui;
using platform::ui::Color;
using platform::ui::Rect;
using platform::ui::View;

namespace {

constexpr platform::ui::Size hostSize{400, 300};
const Color nodeColor{0.8, 0.8, 0.8};

// A white page with a grey node at the rectangle, reporting its bounds under the identifier.
View page(const foundation::UUID& reported, Rect at)
{
    const View node = View(nodeColor)
                          .frame(at.size.width, at.size.height)
                          .anchorPreference<ui::ViewBoundsPreferenceKey>([reported](const Rect& bounds) {
                              ui::ViewBoundsPreferenceKey::Value reports;
                              reports.emplace(reported, ui::ViewBoundsPreferenceData{reported, bounds, {}});
                              return reports;
                          })
                          .padding(platform::ui::EdgeInsets{at.origin.y, at.origin.x, 0, 0});
    return platform::ui::ZStack(platform::ui::Alignment::topLeading(), {View(Color::white()), node})
        .frame(platform::ui::FrameBounds{.maxWidth = std::numeric_limits<double>::infinity(),
                   .maxHeight = std::numeric_limits<double>::infinity()},
            platform::ui::Alignment::topLeading());
}

platform::ui::Bitmap rendered(const View& view)
{
    platform::ui::ViewHost host(view, hostSize);
    testsupport::ui::pumpUntilIdle(host);
    testsupport::ui::pumpUntilIdle(host);
    return host.render();
}

// The first pixel that differs, if any.
std::optional<std::pair<int, int>> firstDifference(const platform::ui::Bitmap& a, const platform::ui::Bitmap& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!testsupport::ui::sameColor(a.pixel(x, y), b.pixel(x, y), 0.001))
                return std::pair(x, y);
    return std::nullopt;
}

Color over(const Color& top, double alpha, const Color& below)
{
    return {top.r * alpha + below.r * (1 - alpha), top.g * alpha + below.g * (1 - alpha),
        top.b * alpha + below.b * (1 - alpha)};
}

class ViewSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = shelltests::openDocument(shelltests::copyExamplePackage(temp.path()));
        ASSERT_TRUE(document);
        button->setName("Button");
        pageNode->setName("Page");
        pageNode->setDisplayName("Landing");
        pageNode->setChildren(ui::ViewData::ChildList::views, {button});
        model = std::make_shared<DocumentViewDisplayModel>(document, pageNode, settings, lifecycle);
    }
    void TearDown() override
    {
        document->close();
        testsupport::drainMainLoop();
    }

    testsupport::TempFolder temp{"view-selection"};
    std::shared_ptr<Lifecycle> lifecycle = Lifecycle::make({});
    std::shared_ptr<Document> document;
    std::shared_ptr<ui::ViewData> pageNode = std::make_shared<ui::ViewData>();
    std::shared_ptr<ui::ViewData> button = std::make_shared<ui::ViewData>();
    std::shared_ptr<ui::CompositeSettings> settings = ui::CompositeSettings::make();
    std::shared_ptr<DocumentViewDisplayModel> model;
};

} // namespace

TEST_F(ViewSelection, NothingIsDrawnWithoutSelectionBoundsOrWithAPageOnTop)
{
    const Rect at{50, 80, 100, 40};
    const auto plain = rendered(page(button->identifier(), at));
    const auto modified = [&] { return rendered(viewSelectionModifier(page(button->identifier(), at), model)); };

    EXPECT_EQ(firstDifference(modified(), plain), std::nullopt) << "no selection";
    model->selectedViewDataId = foundation::UUID::random();
    EXPECT_EQ(firstDifference(modified(), plain), std::nullopt) << "a node without bounds";
    model->selectedViewDataId = button->identifier();
    EXPECT_NE(firstDifference(modified(), plain), std::nullopt) << "the selected node";
    settings->pagePresentationState().setPages(
        {{pageNode->identifier(), "Landing", false}, {foundation::UUID::random(), "Details", true}});
    EXPECT_EQ(firstDifference(modified(), plain), std::nullopt) << "a page presented over the root page";
}

TEST_F(ViewSelection, TheBoxCoversTheNodeAndTheLabelSitsJustAbove)
{
    model->selectedViewDataId = button->identifier();
    platform::ui::ViewHost host(viewSelectionModifier(page(button->identifier(), {50, 80, 100, 40}), model), hostSize);
    testsupport::ui::pumpUntilIdle(host);
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_EQ(host.frame("selectionBox"), (Rect{50, 80, 100, 40}));
    const auto label = host.frame("selectionLabel");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->origin, (platform::ui::Point{50, 60}));
    EXPECT_EQ(label->size.height, 20);
    EXPECT_GT(label->size.width, 16);
    EXPECT_LE(label->size.width, 100);

    const auto bitmap = host.render();
    const auto accent = Color::accentColor();
    const auto border = over(accent, 0.75, nodeColor);
    struct Probe {
        int x, y;
        Color expected;
        const char* what;
    };
    const Probe probes[] = {
        {50, 100, border, "left border"},
        {51, 100, border, "left border, second point"},
        {149, 100, border, "right border"},
        {100, 80, border, "top border"},
        {100, 119, border, "bottom border"},
        {100, 100, nodeColor, "inside the box"},
        {52, 100, nodeColor, "inside the border"},
        {48, 100, Color::white(), "left of the box"},
        {100, 121, Color::white(), "below the box"},
        {53, 70, accent, "label background, leading padding"},
        {53, 60, Color::white(), "the label's uncovered top point"},
        {53, 61, accent, "the label's background below it"},
        {148, 70, Color::white(), "beyond the label's width"},
    };
    for (const auto& probe : probes)
        EXPECT_TRUE(testsupport::ui::sameColor(bitmap.pixel(probe.x, probe.y), probe.expected, 0.03))
            << probe.what << " at " << probe.x << "," << probe.y << ": " << bitmap.pixel(probe.x, probe.y).r << " "
            << bitmap.pixel(probe.x, probe.y).g << " " << bitmap.pixel(probe.x, probe.y).b;
}

TEST_F(ViewSelection, AnEmptyNodeGetsAMinimalBoxAndALabelOfNoWidth)
{
    model->selectedViewDataId = button->identifier();
    platform::ui::ViewHost host(viewSelectionModifier(page(button->identifier(), {30, 40, 0, 0}), model), hostSize);
    testsupport::ui::pumpUntilIdle(host);
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_EQ(host.frame("selectionBox"), (Rect{30, 40, 2, 2}));
    const auto label = host.frame("selectionLabel");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->size.width, 0);
}

TEST_F(ViewSelection, TheLabelIsTheDisplayNameElseTheName)
{
    EXPECT_EQ(selectionLabel(*model), "") << "nothing selected";
    model->selectedViewDataId = button->identifier();
    EXPECT_EQ(selectionLabel(*model), "Button");
    button->setDisplayName("Buy now");
    EXPECT_EQ(selectionLabel(*model), "Buy now");
    model->selectedViewDataId = pageNode->identifier();
    EXPECT_EQ(selectionLabel(*model), "Landing");
    pageNode->setDisplayName("");
    EXPECT_EQ(selectionLabel(*model), "Page");
    model->selectedViewDataId = foundation::UUID::random();
    EXPECT_EQ(selectionLabel(*model), "") << "not on the page";
}
