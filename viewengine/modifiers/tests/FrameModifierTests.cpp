#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/Containers.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/modifiers/FrameModifiers.h"
#include "viewengine/modifiers/tests/NodeModifierTesting.h"

using namespace vitrane::ui;
using namespace nodemodifiers;
using platform::ui::Alignment;
using platform::ui::AxisSet;
using platform::ui::FrameBounds;
using platform::ui::View;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// A wide tablet held sideways: a window 1376 points wide and 1032 high.
std::shared_ptr<DeviceProperties> landscapeTablet()
{
    auto device = DeviceProperties::make();
    // The default device comes first, on the next turn of the main queue.
    testsupport::runMainLoopUntil([&] { return device->windowSize().get().width > 0; });
    device->setPreviewDeviceProperties({LivePreviewDevice::tabletWide, DeviceOrientation::landscape});
    return device;
}

// What the three chain members of the frame family make of content(), in chain order; a member
// that is left out gives none.
struct FrameFamily {
    std::optional<std::string> infiniteFrame;
    std::optional<std::string> frame;
    std::optional<std::string> fixedSize;
};

// The evaluated tree of a view, as a host shows it; the frame modifier's own line left out.
std::string evaluated(const View& view)
{
    platform::ui::ViewHost host(view);
    std::string text = host.description();
    const std::string own = "FrameModifier\n";
    if (text.rfind(own, 0) != 0)
        return text;
    std::string out;
    for (std::size_t start = own.size(); start < text.size();) {
        const std::size_t end = text.find('\n', start);
        out += text.substr(start + 2, end - start - 1);
        start = end + 1;
    }
    return out;
}

FrameFamily family(const std::shared_ptr<ViewData>& node, const std::shared_ptr<CompositeSettings>& settings,
    const std::shared_ptr<DeviceProperties>& device)
{
    const auto provider = nodemodifiers::provider();
    const FrameModifier frame(device, settings, node, provider);
    return {applied(InfiniteFrameModifier(settings, node, provider)),
        frame.isApplicable() ? std::optional<std::string>(evaluated(frame.body(content()))) : std::nullopt,
        applied(FixedSizeModifier(settings, node, provider))};
}

std::optional<std::string> hosted(const std::optional<View>& view)
{
    return view ? std::optional<std::string>(evaluated(*view)) : std::nullopt;
}

} // namespace

TEST(FrameModifiers, DecideFromTheNodesFrameProperties)
{
    const auto device = landscapeTablet();
    ASSERT_EQ(device->windowSize().get().width, 1376);
    const View& c = content();
    const auto bottomTrailing = Alignment::bottomTrailing();
    struct Case {
        const char* name;
        std::function<void(ViewData&)> change;
        std::optional<View> infiniteFrame;
        std::optional<View> frame;
        std::optional<View> fixedSize;
    } cases[] = {
        {"defaults", {}, {}, {}, {}},
        {"self-sizing keeps only the fixed size",
            [](ViewData& n) {
                n.setIsSelfSizing(true);
                n.setInfiniteWidth(true);
                n.setWidth(300);
                n.setAlignment("top");
                n.setFixedHorizontal(true);
            },
            {}, {}, c.fixedSize(true, false)},
        {"alignment alone", [](ViewData& n) { n.setAlignment("bottomTrailing"); },
            c.frame(FrameBounds{}, bottomTrailing), c.frame(std::nullopt, std::nullopt, bottomTrailing), {}},
        {"fixed height only",
            [](ViewData& n) {
                n.setWidth(-1);
                n.setHeight(200);
            },
            {}, c.frame(std::nullopt, 200), {}},
        {"window-relative width",
            [](ViewData& n) {
                n.setFrameMode(FrameMode::relative);
                n.setRelativeWidth(0.5);
            },
            {}, c.frame(688, std::nullopt), {}},
        {"a third of the container's width",
            [](ViewData& n) {
                n.setFrameMode(FrameMode::relativeToParent);
                n.setRelativeWidthToParent(0.333);
                n.setRelativeHeightToParent(-1);
            },
            {}, c.containerRelativeFrame(AxisSet::onlyHorizontal(), 100, 33, 0), {}},
        {"parts are truncated, horizontal before vertical",
            [](ViewData& n) {
                n.setFrameMode(FrameMode::relativeToParent);
                n.setRelativeWidthToParent(0.29);
                n.setRelativeHeightToParent(0.5);
            },
            {},
            c.containerRelativeFrame(AxisSet::onlyHorizontal(), 100, 28, 0)
                .containerRelativeFrame(AxisSet::onlyVertical(), 100, 50, 0),
            {}},
        {"flexible without bounds changes nothing", [](ViewData& n) { n.setFrameMode(FrameMode::flexible); }, {}, c,
            {}},
        {"an infinite flag beats the flexible maximum",
            [](ViewData& n) {
                n.setFrameMode(FrameMode::flexible);
                n.setInfiniteWidth(true);
                n.modifyFlexibleFrameInfo([](FlexibleFrameInfo& f) { f.maxWidth = 300; });
            },
            c.frame(FrameBounds{.maxWidth = infinity}), c.frame(FrameBounds{.maxWidth = infinity}), {}},
        {"a flexible bound of 0 counts",
            [](ViewData& n) {
                n.setFrameMode(FrameMode::flexible);
                n.modifyFlexibleFrameInfo([](FlexibleFrameInfo& f) {
                    f.minHeight = 0;
                    f.idealWidth = 40;
                    f.maxHeight = -1;
                });
            },
            {}, c.frame(FrameBounds{.idealWidth = 40, .minHeight = 0}), {}},
        {"an orientation's relative-to-parent entry on a fixed node is a width in points",
            [](ViewData& n) {
                FrameProperty sideways;
                sideways.frameMode = FrameMode::relativeToParent;
                n.setRelativeWidthToParent(0.5);
                n.setFrameOrientationVariations({{DeviceOrientation::landscape, sideways}});
            },
            {}, c.frame(50, std::nullopt), {}},
        {"fixed vertically", [](ViewData& n) { n.setFixedVertical(true); }, {}, {}, c.fixedSize(false, true)},
    };
    for (const auto& c : cases) {
        const auto node = nodemodifiers::node(c.change);
        const auto result = family(node, page(*node), device);
        EXPECT_EQ(result.infiniteFrame, described(c.infiniteFrame)) << c.name;
        EXPECT_EQ(result.frame, hosted(c.frame)) << c.name;
        EXPECT_EQ(result.fixedSize, described(c.fixedSize)) << c.name;
    }
}

TEST(FrameModifiers, VariationsAndStatePropertiesReplaceTheNodesValues)
{
    const auto device = landscapeTablet();
    const View& c = content();

    // A holding variation's width beats the node's; one that never holds does not count.
    auto node = nodemodifiers::node([](ViewData& n) { n.setWidth(100); });
    addVariation(*node, [](ViewData& n) { n.setWidth(300); });
    addVariation(
        *node, [](ViewData& n) { n.setInfiniteHeight(true); }, false);
    EXPECT_EQ(family(node, page(*node), device).frame, evaluated(c.frame(300, std::nullopt)));
    EXPECT_EQ(family(node, page(*node), device).infiniteFrame, std::nullopt);

    // The state property's frame replaces the width and so decides applicability too.
    node = nodemodifiers::node();
    const auto sized = page(*node, [](ActionData& d) { d.frame.width = 120; });
    EXPECT_EQ(family(node, sized, device).frame, evaluated(c.frame(120, std::nullopt)));

    // An infinite flag of the state property counts only where the node asks for an infinite
    // frame itself, and can take it back.
    const auto infinite = page(*node, [](ActionData& d) { d.frame.infiniteWidth = true; });
    EXPECT_EQ(family(node, infinite, device).infiniteFrame, std::nullopt);
    node->setInfiniteWidth(true);
    node->setInfiniteHeight(true);
    const auto finite = page(*node, [](ActionData& d) { d.frame.infiniteWidth = false; });
    EXPECT_EQ(family(node, finite, device).infiniteFrame, c.frame(FrameBounds{.maxHeight = infinity}).description());
}

TEST(FrameModifiers, FramesFollowTheWindowAndTheContainer)
{
    // The window-relative node is half the window wide; after the device turns it is half the
    // new window wide without being built again.
    const auto device = landscapeTablet();
    const auto half = nodemodifiers::node([](ViewData& n) {
        n.setFrameMode(FrameMode::relative);
        n.setRelativeWidth(0.5);
    });
    const auto third = nodemodifiers::node([](ViewData& n) {
        n.setFrameMode(FrameMode::relativeToParent);
        n.setRelativeWidthToParent(0.25);
        n.setRelativeHeightToParent(0.5);
    });
    const auto provider = nodemodifiers::provider();
    const View page = platform::ui::VStack({
        FrameModifier(device, nullptr, half, provider).body(platform::ui::Color::red()).id("half"),
        FrameModifier(device, nullptr, third, provider).body(platform::ui::Color::blue()).id("quarter"),
    });
    platform::ui::ViewHost host(page.frame(400, 300, Alignment::topLeading()), {400, 300});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_EQ(host.frame("half")->size.width, 688);
    EXPECT_EQ(host.frame("quarter")->size, (platform::ui::Size{100, 150}));

    device->setPreviewDeviceProperties({LivePreviewDevice::tabletWide, DeviceOrientation::portrait});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_EQ(host.frame("half")->size.width, 516);
}
