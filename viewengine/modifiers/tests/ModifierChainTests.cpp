#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/modifiers/ChainModifiers.h"
#include "viewengine/modifiers/ModifierChain.h"
#include "viewengine/modifiers/tests/NodeModifierTesting.h"
#include "viewengine/text/TextGeneratorPublisher.h"

using namespace vitrane::ui;
using namespace nodemodifiers;
using platform::ui::Color;
using platform::ui::View;
using platform::ui::ViewHost;
using testsupport::ui::sameColor;

namespace {

// The places (1-based) of the chain's members that apply to the node.
std::vector<int> applyingPlaces(
    const std::shared_ptr<ViewData>& data, const std::shared_ptr<CompositeSettings>& settings)
{
    std::vector<int> places;
    const auto chain = modifierChain(data, provider(), settings);
    EXPECT_EQ(chain.size(), 28u);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (chain[i]->isApplicable())
            places.push_back(static_cast<int>(i) + 1);
    }
    return places;
}

AnimationInfo animated(AnimationInfo::AnimationType type, double duration = -1, double delay = -1)
{
    AnimationInfo info;
    info.animationType = type;
    info.duration = duration;
    info.delay = delay;
    return info;
}

void shadowedAndPadded(ViewData& n)
{
    ShadowInfo shadow;
    shadow.color = ColorInfo("", 1, 0, 0, 1, "", ColorSelection::rgb);
    shadow.radius = 2;
    n.setShadow(shadow);
    n.setPadding({8, 0, 0, 0, 0});
}

} // namespace

TEST(ModifierChain, MembersStandInTheirPlaces)
{
    static_assert(CornerRadiusModifier::chainPosition == 5 && ColorSchemeModifier::chainPosition == 13);
    static_assert(AnimationModifier::chainPosition == 15 && ContentSubscriptionModifier::chainPosition == 28);
    struct Case {
        const char* name;
        ViewType type;
        std::function<void(ViewData&)> change;
        std::vector<int> places;
    };
    const Case cases[] = {
        {"a default node", ViewType::text, {}, {16}},
        {"a custom node", ViewType::custom, {}, {}},
        {"self-sizing ignores its sizes", ViewType::text,
            [](ViewData& n) {
                n.setIsSelfSizing(true);
                n.setInfiniteWidth(true);
            },
            {16}},
        {"on-appear animation takes offset, opacity and scale", ViewType::text,
            [](ViewData& n) {
                auto info = n.animationInfo();
                info.animateOnAppear = true;
                n.setAnimationInfo(info);
                n.setOffset({4, 4});
                n.setOpacity(0.5);
            },
            {15, 16}},
        {"shadow and padding", ViewType::text, shadowedAndPadded, {6, 7, 16}},
        {"rounded stack, dark, animated", ViewType::vstack,
            [](ViewData& n) {
                n.setCornerRadius(6);
                n.setColorScheme(ColorScheme::dark);
                n.setAnimationInfo(animated(AnimationInfo::AnimationType::linear));
            },
            {5, 13, 15, 16}},
        {"a rounded button is not clipped", ViewType::button, [](ViewData& n) { n.setCornerRadius(6); }, {16}},
        {"text generator", ViewType::text,
            [](ViewData& n) {
                auto config = n.bindingConfiguration();
                config.textGeneratorIdentifier = foundation::UUID::random();
                n.setBindingConfiguration(config);
            },
            {16, 28}},
    };
    for (const auto& c : cases) {
        auto data = std::make_shared<ViewData>(c.type);
        if (c.change)
            c.change(*data);
        EXPECT_EQ(applyingPlaces(data, page(*data)), c.places) << c.name;
    }
}

TEST(ModifierChain, ShadowSitsInsideThePadding)
{
    // A custom node has no accessibility component around it, so the description shows the nesting.
    auto data = std::make_shared<ViewData>(ViewType::custom);
    shadowedAndPadded(*data);
    const auto described = applyModifierChain(content(), data, provider(), page(*data)).description();
    const auto shadow = described.find("shadow");
    const auto padding = described.find("padding");
    ASSERT_NE(shadow, std::string::npos) << described;
    ASSERT_NE(padding, std::string::npos) << described;
    // The outermost modifier is described first.
    EXPECT_LT(padding, shadow) << described;
}

TEST(ModifierChain, OnlyButtonsThatPresentSomethingGetTheTapGesture)
{
    for (const bool modal : {false, true}) {
        auto data = std::make_shared<ViewData>(ViewType::button);
        Action action;
        action.action = Action::ActionType::changeState;
        action.key = "k";
        data->setActions({action});
        data->setShowModal(modal);
        const auto described = applyModifierChain(content(), data, provider(), page(*data)).description();
        EXPECT_EQ(described.find("TapGesture") != std::string::npos, modal) << described;
    }
}

TEST(AnimationModifier, AnimatesWithTheNodesCurve)
{
    using T = AnimationInfo::AnimationType;
    const auto& c = content();
    struct Case {
        const char* name;
        std::optional<AnimationInfo> info;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"default info", std::nullopt, std::nullopt},
        {"none switches animation off", animated(T::none), c.animation(std::nullopt).description()},
        {"inherited changes nothing", animated(T::inherited, 0.3), c.description()},
        {"easeIn without duration", animated(T::easeIn), c.animation(platform::ui::Animation::easeIn()).description()},
        {"linear 0.3 s after 0.2 s", animated(T::linear, 0.3, 0.2),
            c.animation(platform::ui::Animation::linear(0.3).delayed(0.2)).description()},
        {"default ignores duration and delay", animated(T::default_, 0.3, 0.2),
            c.animation(platform::ui::Animation::standard()).description()},
    };
    for (const auto& k : cases) {
        auto data = node([&](ViewData& n) {
            if (k.info)
                n.setAnimationInfo(*k.info);
        });
        EXPECT_EQ(applied(AnimationModifier(data, provider())), k.expected) << k.name;
    }
}

TEST(ColorSchemeModifier, ScopeDecidesWhatTurnsDark)
{
    const auto& c = content();
    struct Case {
        const char* name;
        ColorScheme scheme;
        ColorSchemeScope scope;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"inherited", ColorScheme::inherited, ColorSchemeScope::children, std::nullopt},
        {"dark children", ColorScheme::dark, ColorSchemeScope::children,
            c.environment<platform::ui::ColorSchemeKey>(platform::ui::ColorScheme::dark).description()},
        {"light window", ColorScheme::light, ColorSchemeScope::global,
            c.preferredColorScheme(platform::ui::ColorScheme::light).description()},
    };
    for (const auto& k : cases) {
        auto data = node([&](ViewData& n) {
            n.setColorScheme(k.scheme);
            n.setColorSchemeScope(k.scope);
        });
        EXPECT_EQ(applied(ColorSchemeModifier(data, provider())), k.expected) << k.name;
    }
}

TEST(CornerRadiusModifier, StateRadiusClipsAStackAtItsCorner)
{
    auto data = std::make_shared<ViewData>(ViewType::vstack);
    auto settings = page(*data, [](ActionData& d) { d.cornerRadius = 30; });
    CornerRadiusModifier modifier(settings, data, provider());
    ASSERT_TRUE(modifier.isApplicable());
    ViewHost host(modifier.body(View(Color::rgb(1, 0, 0)).frame(200, 100)), {200, 100});
    const auto bitmap = host.render();
    EXPECT_FALSE(sameColor(bitmap.pixel(1, 1), Color::rgb(1, 0, 0)));
    EXPECT_TRUE(sameColor(bitmap.pixel(100, 50), Color::rgb(1, 0, 0)));
    EXPECT_TRUE(sameColor(bitmap.pixel(100, 1), Color::rgb(1, 0, 0)));

    auto rectangle = std::make_shared<ViewData>(ViewType::rectangle);
    EXPECT_FALSE(
        CornerRadiusModifier(page(*rectangle, [](ActionData& d) { d.cornerRadius = 30; }), rectangle, provider())
            .isApplicable());
}

TEST(ContentSubscriptionModifier, EachGeneratedValueAnnouncesTheNodeOnce)
{
    const auto generator = foundation::UUID::random();
    auto data = node([&](ViewData& n) {
        auto config = n.bindingConfiguration();
        config.textGeneratorIdentifier = generator;
        n.setBindingConfiguration(config);
    });
    int announcements = 0;
    auto cancellable = data->objectWillChange().sink([&](const auto&) { ++announcements; });
    ContentSubscriptionModifier modifier(data, provider());
    ASSERT_TRUE(modifier.isApplicable());
    ViewHost host(modifier.body(content()), {100, 40});
    host.render();
    TextGeneratorPublisher::shared()->send(generator, std::string("one"));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return announcements == 1; }));
    TextGeneratorPublisher::shared()->send(generator, std::nullopt);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return announcements == 2; }));
    host.render();
    EXPECT_EQ(announcements, 2);

    EXPECT_FALSE(ContentSubscriptionModifier(node(), provider()).isApplicable());
}
