#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/graphics/ColorView.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/properties/BackgroundStyle.h"
#include "viewengine/properties/BlurEffectStyle.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/ImageOptions.h"

using namespace vitrane::ui;
using namespace std::chrono_literals;
using platform::ui::Bitmap;
using platform::ui::Color;
using platform::ui::View;
using platform::ui::ViewHost;
using testsupport::ui::sameColor;

namespace {

const Color red = Color::rgb(1, 0, 0);
const Color blue = Color::rgb(0, 0, 1);
const Color white = Color::white();

ColorInfo hex(std::string text)
{
    ColorInfo info;
    info.colorSelection = ColorSelection::hex;
    info.hexValue = std::move(text);
    return info;
}

std::shared_ptr<ViewData> node(ViewType kind, const std::function<void(ViewData&)>& change = {})
{
    auto made = std::make_shared<ViewData>(kind);
    if (change)
        change(*made);
    return made;
}

// Adds a variation whose condition holds and that sets what `change` sets.
void addVariation(ViewData& target, const std::function<void(ViewData&)>& change)
{
    auto data = std::make_shared<ViewData>();
    change(*data);
    auto variations = target.variations();
    variations.emplace_back("", Condition::any(), std::move(data));
    target.setVariations(std::move(variations));
}

// A page showing one node through the factory (white behind it), with its store in the environment.
struct Page {
    explicit Page(std::shared_ptr<ViewData> shown, testsupport::FixedContent content = {},
        platform::ui::Size size = {100, 100}, platform::ui::ColorScheme scheme = platform::ui::ColorScheme::light,
        const std::function<void(CompositeSettings&)>& prepare = {})
        : node(std::move(shown))
        , settings(prepared(prepare))
        , provider(testsupport::FixedContentProvider::make(std::move(content)))
        , host(viewFactory(node, provider)
                   .environment<CompositeSettingsKey>(settings)
                   .environment<platform::ui::ColorSchemeKey>(scheme),
              size)
    {
        testsupport::ui::waitForPictures(host);
    }

    static std::shared_ptr<CompositeSettings> prepared(const std::function<void(CompositeSettings&)>& prepare)
    {
        auto made = CompositeSettings::make();
        if (prepare)
            prepare(*made);
        return made;
    }

    Bitmap pixels()
    {
        testsupport::ui::pumpUntilIdle(host);
        testsupport::ui::waitForPictures(host);
        return host.render();
    }
    std::string description()
    {
        testsupport::ui::pumpUntilIdle(host);
        return host.description();
    }

    std::shared_ptr<ViewData> node;
    std::shared_ptr<CompositeSettings> settings;
    std::shared_ptr<testsupport::FixedContentProvider> provider;
    ViewHost host;
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

::testing::AssertionResult colorAt(const Bitmap& bitmap, int x, int y, const Color& expected)
{
    const Color actual = bitmap.pixel(x, y);
    if (sameColor(actual, expected, 0.05))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.description()
                                         << ", expected " << expected.description();
}

// A picture of two pixels, red | blue.
ContentImage redBlue()
{
    return ContentImage::data(
        std::make_shared<const std::vector<std::uint8_t>>(testsupport::ui::stripedPng({2, 1}, {red, blue})));
}

// The names of the events handed to the host's tracker.
class NameTracker final : public EventTracker {
public:
    void track(const Event& event) override { names.emplace_back(event.eventName()); }
    std::vector<std::string> names;
};

UserEvent userEvent(UserEventTrigger trigger, std::string name)
{
    UserEvent event;
    event.eventTrigger = trigger;
    event.setEventName(std::move(name));
    return event;
}

} // namespace

TEST(ImageView, ShowsThePictureOnlyForTheImageClassItIsFor)
{
    const struct {
        const char* name;
        ImageClass filter;
        std::optional<std::string> entryClass;
        bool shown;
    } cases[] = {
        {"default filter, icon entry", ImageClass::default_, "icon", true},
        {"poster for poster", ImageClass::poster, "poster", true},
        {"poster for icon", ImageClass::poster, "icon", false},
        {"entry without class", ImageClass::poster, std::nullopt, true},
        {"unknown class", ImageClass::poster, "other", true},
        {"empty class", ImageClass::poster, "", false},
    };
    for (const auto& c : cases) {
        testsupport::FixedContent content;
        content.images["hero"] = redBlue();
        if (c.entryClass)
            content.imageClasses["hero"] = *c.entryClass;
        Page page(node(ViewType::image,
                      [&](ViewData& n) {
                          n.setContent("hero");
                          n.setShowForImageClass(c.filter);
                      }),
            content);
        const std::string shown = page.description();
        EXPECT_EQ(contains(shown, "Image(data"), c.shown) << c.name;
        // Hidden, not even the common behaviour is there: the view's body is empty.
        if (!c.shown) {
            EXPECT_TRUE(shown.ends_with("ImageView\n        EmptyView()\n")) << c.name << "\n" << shown;
        }
    }

    // A variation changes the picture, not the test, which reads the node's own content.
    testsupport::FixedContent content;
    content.images["own"] = ContentImage::data(
        std::make_shared<const std::vector<std::uint8_t>>(testsupport::ui::stripedPng({1, 1}, {red})));
    content.images["varied"] = ContentImage::data(
        std::make_shared<const std::vector<std::uint8_t>>(testsupport::ui::stripedPng({1, 1}, {blue})));
    content.imageClasses["own"] = "poster";
    content.imageClasses["varied"] = "icon";
    auto varied = node(ViewType::image, [](ViewData& n) {
        n.setContent("own");
        n.setShowForImageClass(ImageClass::poster);
    });
    addVariation(*varied, [](ViewData& n) { n.setContent("varied"); });
    Page page(varied, content);
    EXPECT_TRUE(colorAt(page.pixels(), 50, 50, blue));
}

TEST(ImageView, DrawsWithTheNodesRenderingOptions)
{
    testsupport::FixedContent content;
    content.images["hero"] = redBlue();
    auto image = [](const std::function<void(ViewData&)>& change) {
        return node(ViewType::image, [&](ViewData& n) {
            n.setContent("hero");
            n.setWidth(100);
            n.setHeight(100);
            change(n);
        });
    };

    // A template takes the node's colour; other rendering modes ignore it.
    Page templated(image([](ViewData& n) {
        n.setRenderingMode("template");
        n.setColor(hex("#00ff00"));
    }),
        content);
    Bitmap tinted = templated.pixels();
    EXPECT_TRUE(colorAt(tinted, 10, 50, Color::rgb(0, 1, 0)));
    EXPECT_TRUE(colorAt(tinted, 90, 50, Color::rgb(0, 1, 0)));
    Page original(image([](ViewData& n) {
        n.setRenderingMode("original");
        n.setColor(hex("#00ff00"));
    }),
        content);
    EXPECT_TRUE(colorAt(original.pixels(), 10, 50, red));

    // Content mode "none" stretches the picture to its frame; any other keeps its proportions.
    Page stretched(image([](ViewData& n) { n.setContentMode("none"); }), content);
    Bitmap full = stretched.pixels();
    EXPECT_TRUE(colorAt(full, 10, 5, red));
    EXPECT_TRUE(colorAt(full, 90, 95, blue));
    Page fitted(image([](ViewData& n) { n.setContentMode("fit"); }), content);
    EXPECT_TRUE(colorAt(fitted.pixels(), 10, 5, white));

    // The interpolation is set only where it differs from a blank node's; antialiasing only when asked.
    const struct {
        const char* interpolation;
        bool antialiased;
        std::optional<std::string> expected;
    } cases[] = {{"", false, std::nullopt}, {"none", false, std::nullopt}, {"sharp", false, std::nullopt},
        {"low", false, "interpolation: low"}, {"high", true, "interpolation: high, antialiased"}};
    for (const auto& c : cases) {
        Page page(image([&](ViewData& n) {
            n.setInterpolation(c.interpolation);
            n.setAntialiased(c.antialiased);
        }),
            content);
        const std::string text = page.description();
        EXPECT_EQ(contains(text, "interpolation:"), c.expected.has_value()) << c.interpolation;
        EXPECT_EQ(contains(text, "antialiased"), c.antialiased) << c.interpolation;
        if (c.expected) {
            EXPECT_TRUE(contains(text, *c.expected)) << text;
        }
    }

    // Nothing bound: the application's placeholder picture.
    Page placeholder(node(ViewType::image, [](ViewData& n) { n.setContent("missing"); }));
    EXPECT_TRUE(contains(placeholder.description(), "Image(data: \"placeholder_image\""));
}

TEST(SystemImageView, ShowsTheSymbolTheNodeNames)
{
    const struct {
        const char* name;
        std::function<void(ViewData&)> change;
        const char* symbol;
    } cases[] = {
        {"content", [](ViewData& n) { n.setContent("star.fill"); }, "star.fill"},
        {"name when content is empty", [](ViewData& n) { n.setName("heart"); }, "heart"},
        {"system image ignored",
            [](ViewData& n) {
                n.setName("heart");
                n.setSystemImage("bell");
            },
            "heart"},
        {"varied content",
            [](ViewData& n) {
                n.setContent("star");
                addVariation(n, [](ViewData& v) { v.setContent("plus"); });
            },
            "plus"},
    };
    for (const auto& c : cases) {
        Page page(node(ViewType::systemImage, c.change));
        EXPECT_TRUE(contains(page.description(), std::string("Image(systemName: \"") + c.symbol + "\"")) << c.name;
    }

    // A change of the content switches the symbol at once.
    Page page(node(ViewType::systemImage, [](ViewData& n) { n.setContent("star"); }));
    page.node->setContent("bell");
    EXPECT_TRUE(contains(page.description(), "Image(systemName: \"bell\""));
}

TEST(SystemImageView, StretchesToAFrameAndTakesTheNodesColour)
{
    const struct {
        const char* name;
        std::function<void(ViewData&)> change;
        bool stretched;
    } cases[] = {
        {"no frame", [](ViewData&) {}, false},
        {"fixed width", [](ViewData& n) { n.setWidth(60); }, true},
        {"fixed height", [](ViewData& n) { n.setHeight(60); }, true},
        {"width through a variation", [](ViewData& n) { addVariation(n, [](ViewData& v) { v.setWidth(60); }); }, true},
    };
    for (const auto& c : cases) {
        Page page(node(ViewType::systemImage, [&](ViewData& n) {
            n.setContent("square.fill");
            n.setColor(hex("#ff0000"));
            c.change(n);
        }));
        EXPECT_EQ(contains(page.description(), "Image(systemName: \"square.fill\", resizable"), c.stretched) << c.name;
    }

    // Stretched over 60 x 60 points, in red; without a frame the symbol keeps the font's size.
    Page framed(node(ViewType::systemImage, [](ViewData& n) {
        n.setContent("square.fill");
        n.setColor(hex("#ff0000"));
        n.setWidth(60);
        n.setHeight(60);
    }));
    Bitmap big = framed.pixels();
    EXPECT_TRUE(colorAt(big, 30, 30, red));
    EXPECT_TRUE(colorAt(big, 24, 50, red));
    Page intrinsic(node(ViewType::systemImage, [](ViewData& n) { n.setContent("square.fill"); }));
    Bitmap small = intrinsic.pixels();
    EXPECT_TRUE(colorAt(small, 50, 50, Color::black()));
    EXPECT_TRUE(colorAt(small, 50, 30, white));

    // An unknown name draws the neutral glyph: an outline, hollow inside.
    Page unknown(node(ViewType::systemImage, [](ViewData& n) {
        n.setContent("no.such.symbol");
        n.setWidth(48);
        n.setHeight(48);
    }));
    Bitmap glyph = unknown.pixels();
    EXPECT_TRUE(colorAt(glyph, 50, 50, white));
    int inked = 0;
    for (int x = 26; x < 74; ++x)
        inked += sameColor(glyph.pixel(x, 33), white, 0.1) ? 0 : 1;
    EXPECT_GT(inked, 10);
}

TEST(ColorView, BlurDrawsAMaterialInTheSchemeItsStyleForces)
{
    const struct {
        const char* name;
        BlurEffectStyle style;
        platform::ui::ColorScheme environment;
        bool dark;
    } cases[] = {
        {"dark material in light", BlurEffectStyle::systemMaterialDark, platform::ui::ColorScheme::light, true},
        {"light material in dark", BlurEffectStyle::systemThinMaterialLight, platform::ui::ColorScheme::dark, false},
        {"regular in light", BlurEffectStyle::regular, platform::ui::ColorScheme::light, false},
        {"regular in dark", BlurEffectStyle::regular, platform::ui::ColorScheme::dark, true},
    };
    for (const auto& c : cases) {
        // The node's colour and background style play no part under blur.
        Page page(node(ViewType::color,
                      [&](ViewData& n) {
                          n.setUseBlur(true);
                          n.setBlurEffectStyle(c.style);
                          n.setColor(hex("#ff0000"));
                          n.setBackgroundStyle(BackgroundStyle::circle);
                      }),
            {}, {100, 100}, c.environment);
        const Color shown = page.pixels().pixel(50, 50);
        EXPECT_EQ(shown.g < 0.5, c.dark) << c.name << " " << shown.description();
        EXPECT_LT(std::abs(shown.r - shown.g), 0.05) << c.name << " " << shown.description();
        EXPECT_TRUE(contains(page.description(), "VisualEffectView(material: 3, blendingMode: 0)")) << c.name;
    }

    // Without blur, the node's background drawing.
    Page plain(node(ViewType::color, [](ViewData& n) { n.setColor(hex("#0000ff")); }));
    EXPECT_TRUE(colorAt(plain.pixels(), 50, 50, blue));
}

TEST(ColorView, ReportsTheFirstAppearedEventOnEachAppearance)
{
    auto tracker = std::make_shared<NameTracker>();
    AnalyticsStub::shared().setTracker(tracker);
    for (const auto kind : {ViewType::color, ViewType::rectangle}) {
        tracker->names.clear();
        auto shown = node(kind, [](ViewData& n) {
            n.setUserEvents({userEvent(UserEventTrigger::tapped, "tap"), userEvent(UserEventTrigger::appeared, "first"),
                userEvent(UserEventTrigger::appeared, "second")});
        });
        auto provider = testsupport::FixedContentProvider::make();
        auto settings = CompositeSettings::make();
        std::function<void(bool)> show;
        ViewHost host(testsupport::ui::bodyView([&](platform::ui::BodyContext& context) {
            auto visible = context.state<bool>(true);
            show = [visible](bool on) { visible.set(on); };
            return *visible ? viewFactory(shown, provider) : View(platform::ui::EmptyView());
        }).environment<CompositeSettingsKey>(settings),
            {100, 100});
        testsupport::ui::pumpUntilIdle(host);
        EXPECT_EQ(tracker->names, (std::vector<std::string>{"first"})) << foundation::rawValue(kind);
        // A change of the node re-evaluates the view without a new appearance.
        shown->setColor(hex("#00ff00"));
        testsupport::ui::pumpUntilIdle(host);
        EXPECT_EQ(tracker->names.size(), 1u) << foundation::rawValue(kind);
        show(false);
        testsupport::ui::pumpUntilIdle(host);
        show(true);
        testsupport::ui::pumpUntilIdle(host);
        EXPECT_EQ(tracker->names, (std::vector<std::string>{"first", "first"})) << foundation::rawValue(kind);
    }
    AnalyticsStub::shared().setTracker(nullptr);
}

namespace {

// A blue rectangle node with a red outline of `strokeWidth`, 100 points square unless `change` says otherwise.
std::shared_ptr<ViewData> outlined(double strokeWidth, const std::function<void(ViewData&)>& change)
{
    return node(ViewType::rectangle, [&](ViewData& n) {
        n.setStroke(hex("#ff0000"));
        n.setStrokeWidth(strokeWidth);
        n.setColor(hex("#0000ff"));
        n.setWidth(100);
        n.setHeight(100);
        change(n);
    });
}

} // namespace

TEST(RectangleView, ComposesFillAndOutlineByItsSettings)
{
    // A capsule with an outline: the outline inside the bounds, the fill just inside it.
    Page capsule(outlined(4,
                     [](ViewData& n) {
                         n.setIsCapsule(true);
                         n.setCornerRadius(3);
                         n.setHeight(40);
                     }),
        {}, {100, 40});
    Bitmap c = capsule.pixels();
    EXPECT_TRUE(colorAt(c, 50, 1, red));
    EXPECT_TRUE(colorAt(c, 50, 20, blue));
    EXPECT_TRUE(colorAt(c, 1, 1, white));
    EXPECT_TRUE(contains(capsule.description(), "scaleEffect(x: 0.999, y: 0.999")) << capsule.description();
    EXPECT_TRUE(contains(capsule.description(), "strokeBorder(#ff0000, lineWidth: 4)"));

    // Corner radius 12 with a state radius of 24: the fill takes the page's radius, the outline
    // (centred on the edge) the node's.
    auto rounded = outlined(2, [](ViewData& n) { n.setCornerRadius(12); });
    Page state(rounded, {}, {100, 100}, platform::ui::ColorScheme::light, [&](CompositeSettings& settings) {
        auto record = std::make_shared<StateProperty>();
        record->data.cornerRadius = 24;
        settings.stateProperties.emplace(rounded->statePropertyKey(), record);
    });
    Bitmap r = state.pixels();
    using namespace platform::ui;
    Bitmap expected = testsupport::ui::renderToPng(
        View(blue)
            .clipShape(Shape::roundedRectangle(24, RoundedCornerStyle::continuous))
            .overlay(ShapeView(Shape::roundedRectangle(12, RoundedCornerStyle::continuous)).stroke(red, 2))
            .frame(100, 100),
        {100, 100});
    EXPECT_TRUE(colorAt(r, 50, 0, red));
    EXPECT_TRUE(colorAt(r, 50, 50, blue));
    EXPECT_FALSE(colorAt(r, 5, 5, blue));
    for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 100; x += 3)
            EXPECT_TRUE(colorAt(r, x, y, expected.pixel(x, y)));

    // Radius 0 with an outline: a square outline inside the bounds over the node's background view.
    Page square(outlined(4, [](ViewData& n) { n.setBackgroundStyle(BackgroundStyle::circle); }));
    Bitmap s = square.pixels();
    EXPECT_TRUE(colorAt(s, 1, 1, red));
    EXPECT_TRUE(colorAt(s, 98, 50, red));
    EXPECT_TRUE(colorAt(s, 50, 50, blue));
    EXPECT_TRUE(colorAt(s, 10, 10, white));

    // No outline, radius 8, a gradient style without a gradient: a bare rounded rectangle in the
    // foreground colour.
    Page bare(node(ViewType::rectangle, [](ViewData& n) {
        n.setCornerRadius(8);
        n.setBackgroundStyle(BackgroundStyle::linearGradient);
        n.setWidth(100);
        n.setHeight(100);
    }));
    Bitmap b = bare.pixels();
    EXPECT_TRUE(colorAt(b, 50, 50, Color::black()));
    EXPECT_TRUE(colorAt(b, 0, 0, white));
    EXPECT_TRUE(colorAt(b, 50, 0, Color::black()));
}

TEST(ActivityIndicator, TurnsWhileTheNodeIsAnimating)
{
    platform::ScopedClock scoped(testsupport::ui::manualClock());
    Page page(node(ViewType::activityIndicatorView, [](ViewData& n) {
        n.setIsAnimating(true);
        n.setActivityIndicatorColor(hex("#ff0000"));
    }));
    testsupport::ui::pumpUntilIdle(page.host);
    const std::string before = page.host.displayList().description();
    testsupport::ui::advanceClock(page.host, 250ms);
    EXPECT_NE(page.host.displayList().description(), before);
    EXPECT_FALSE(contains(before, "#ff0000"));

    page.node->setIsAnimating(false);
    testsupport::ui::pumpUntilIdle(page.host);
    testsupport::ui::advanceClock(page.host, 100ms);
    const std::string still = page.host.displayList().description();
    testsupport::ui::advanceClock(page.host, 300ms);
    EXPECT_EQ(page.host.displayList().description(), still);
    EXPECT_TRUE(contains(still, "fill"));
}
