#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/MainLoop.h"
#include "viewengine/actions/FrameProperty.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/disclaimers/LegalDisclaimerManager.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/tests/NodeModifierTesting.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/AccessibilityInfo.h"
#include "viewengine/properties/FontInfo.h"
#include "viewengine/provider/ContentProviderUpdateInfo.h"
#include "viewengine/textviews/TextContentView.h"
#include "viewengine/textviews/tests/TextViewTesting.h"

using namespace vitrane::ui;
using nodemodifiers::addVariation;
using nodemodifiers::node;
using platform::ui::LayoutDirection;
using textviews::ChangingProvider;
using textviews::Page;

namespace {

std::shared_ptr<ChangingProvider> changingProvider(testsupport::FixedContent content = {})
{
    return std::make_shared<ChangingProvider>(std::move(content));
}

// A page root covering the node, whose manager numbers these tokens in this order.
struct NumberedPage {
    NumberedPage(const std::shared_ptr<ViewData>& text, const std::vector<std::string>& sortedTokens)
        : root(std::make_shared<ViewData>(ViewType::vstack))
        , settings(CompositeSettings::make())
    {
        root->setViews({text});
        manager = settings->legalDisclaimerManager(root);
        LegalDisclaimerSummary summary;
        for (const auto& token : sortedTokens)
            summary.tokens.push_back({token, ""});
        manager->updateDisclaimers({summary});
    }

    std::shared_ptr<ViewData> root;
    std::shared_ptr<CompositeSettings> settings;
    std::shared_ptr<LegalDisclaimerManager> manager;
};

} // namespace

TEST(TextContentView, ResolvesTheTextOnceAndKeepsTheTokensLeft)
{
    auto text = node([](ViewData& n) {
        n.setContent("copy");
        n.setTokens({{"${amount}", "amount.value"}});
        n.setLegalDisclaimerTokens({"${a}"});
    });
    const TextContentView view(text,
        changingProvider({.texts = {{"copy", "Save ${amount} ${a} now ${a} ${unknown}"}, {"amount.value", "$5"}}}), {});
    EXPECT_EQ(view.data().text(), "Save $5 ${a} now ${a} ${unknown}");
    EXPECT_EQ(view.data().allTokens(), (std::vector<std::string>{"${a}", "${a}", "${unknown}"}));
    EXPECT_EQ(view.disclaimerTokens(), (std::vector<std::string>{"${a}", "${a}"}));
}

TEST(TextContentView, RightToLeftMarks)
{
    struct Case {
        const char* name;
        std::string content;
        bool autoInsert;
        LayoutDirection direction;
        std::string expected;
    };
    const Case cases[] = {
        {"right to left", "One<br>Two", true, LayoutDirection::rightToLeft, "&rlm;One<br>&rlm;Two"},
        {"turned off", "One<br>Two", false, LayoutDirection::rightToLeft, "One<br>Two"},
        {"left to right", "One<br>Two", true, LayoutDirection::leftToRight, "One<br>Two"},
        {"empty", "", true, LayoutDirection::rightToLeft, ""},
    };
    for (const auto& c : cases) {
        auto text = node([&](ViewData& n) {
            n.setContent("copy");
            n.setAutoInsertRtlTag(c.autoInsert);
        });
        const TextContentView view(text, changingProvider({.texts = {{"copy", c.content}}}), {});
        EXPECT_EQ(view.displayText(c.direction), c.expected) << c.name;
    }
}

TEST(TextContentView, ARightToLeftPageShowsAndReadsTheMarkNotItsEntity)
{
    auto text = node([](ViewData& n) { n.setContent("copy"); });
    Page page(text, changingProvider({.texts = {{"copy", "Hello<br>World"}}}), {400, 200},
        platform::ui::EnvironmentValues().with<platform::ui::LayoutDirectionKey>(LayoutDirection::rightToLeft));
    const auto read = page.accessibility();
    EXPECT_EQ(read.find("&rlm;"), std::string::npos) << read;
    EXPECT_NE(read.find("\u200FHello \n\u200FWorld"), std::string::npos) << read;
}

TEST(TextContentView, NumbersDisclaimersInThePagesOrder)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> listed;
        std::string locale;
        bool covered;
        std::string expected;
    };
    const Case cases[] = {
        {"third of the page", "Price${c}", {"${c}"}, "en_US", true, "Price<sup>3</sup>"},
        {"in the locale's digits", "Price${c}", {"${c}"}, "ar-EG", true, "Price<sup>\u0663</sup>"},
        {"twice in one text", "${b} and ${b}", {"${b}"}, "en_US", true, "<sup>2</sup> and <sup>2</sup>"},
        {"not numbered by the page", "Offer${x}", {"${x}"}, "en_US", true, "Offer"},
        {"not a disclaimer", "Offer${x}", {}, "en_US", true, "Offer${x}"},
        {"no page numbers it", "Price${c}", {"${c}"}, "en_US", false, "Price${c}"},
    };
    for (const auto& c : cases) {
        auto text = node([&](ViewData& n) {
            n.setContent("copy");
            n.setLegalDisclaimerTokens(c.listed);
        });
        std::optional<NumberedPage> page;
        if (c.covered)
            page.emplace(text, std::vector<std::string>{"${a}", "${b}", "${c}"});
        const TextContentView view(
            text, changingProvider({.texts = {{"copy", c.content}}, .currentLocale = c.locale}), {});
        EXPECT_EQ(view.numberedText(view.displayText(LayoutDirection::leftToRight)), c.expected) << c.name;
    }
}

TEST(TextContentView, ShownNumbersFollowThePage)
{
    auto text = node([](ViewData& n) {
        n.setContent("copy");
        n.setLegalDisclaimerTokens({"${b}"});
    });
    NumberedPage numbers(text, {"${b}"});
    Page page(text, changingProvider({.texts = {{"copy", "Price${b}"}}, .currentLocale = "en_US"}));
    EXPECT_NE(page.accessibility().find("Price1"), std::string::npos) << page.accessibility();
    // The page reads the tokens of what it shows; here another text comes first.
    numbers.manager->updateDisclaimers({{foundation::UUID::random(), false, {0, 0}, {{"${a}", ""}}},
        {text->identifier(), false, {0, 10}, {{"${b}", ""}}}});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        page.settle();
        return page.accessibility().find("Price2") != std::string::npos;
    })) << page.accessibility();
}

TEST(TextContentView, OnlyWhatChangesSomethingMakesAViewOfItsOwn)
{
    struct Case {
        const char* name;
        std::vector<std::string> disclaimers;
        std::optional<std::string> label;
        bool hearsDisclaimers;
        bool describesItself;
    };
    const Case cases[] = {
        {"plain", {}, std::nullopt, false, false},
        {"with a disclaimer", {"${b}"}, std::nullopt, true, false},
        {"with a label", {}, "label.copy", false, true},
    };
    for (const auto& c : cases) {
        auto text = node([&](ViewData& n) {
            n.setContent("copy");
            n.setLegalDisclaimerTokens(c.disclaimers);
            AccessibilityInfo info;
            info.accessibilityLabel = c.label;
            n.setAccessibilityInfo(info);
        });
        Page page(text, changingProvider({.texts = {{"copy", "Price${b}"}, {"label.copy", "The price"}}}));
        const auto tree = page.host.description();
        EXPECT_EQ(tree.find("OnDisclaimerChange") != std::string::npos, c.hearsDisclaimers) << c.name << "\n" << tree;
        EXPECT_EQ(tree.find("AccessibilityModifier") != std::string::npos, c.describesItself) << c.name << "\n" << tree;
        EXPECT_NE(page.accessibility().find(c.label ? "The price" : "Price"), std::string::npos)
            << c.name << "\n" << page.accessibility();
    }
}

TEST(TextContentView, ATextNodeIsOneComponentThatHoldsItsFont)
{
    // The factory describes a text's body, common behaviour included, in its own component, and the
    // font is the text's own instead of a modifier's: the node lays out as the same text under a
    // font modifier does, an empty one as one line of that font.
    for (const std::string content : {"Ag", ""}) {
        auto text = node([&](ViewData& n) {
            n.setViewId("t");
            n.setContent("copy");
            n.setRendersEmptyString(true);
            n.modifyFont([](FontInfo& f) { f.fontSize = 40; });
        });
        Page page(text, changingProvider({.texts = {{"copy", content}}}));
        const auto tree = page.host.description();
        EXPECT_EQ(tree.find("TextContentView"), std::string::npos) << tree;
        EXPECT_EQ(tree.find("CommonViewBehaviour"), std::string::npos) << tree;
        EXPECT_EQ(tree.find("font("), std::string::npos) << tree;
        EXPECT_NE(tree.find("baseFont: "), std::string::npos) << tree;
        // The factory's component (the common behaviour decided in it, and the bounds report and
        // the reactions' receiver kept by its element: no elements of their own), the node's
        // identity (it names one) and the text.
        EXPECT_EQ(std::count(tree.begin(), tree.end(), '\n'), 3) << tree;
        EXPECT_NE(tree.find(" with anchorPreference(key: viewBounds), onReceive(reactions)\n"), std::string::npos)
            << tree;

        platform::ui::ViewHost modified(
            platform::ui::Text(content).font(platform::ui::Font::system(40)).id("t"), {400, 200});
        testsupport::ui::pumpUntilIdle(modified);
        const auto frame = page.frame("t");
        const auto expected = modified.frame("t");
        ASSERT_TRUE(frame && expected) << content;
        EXPECT_EQ(frame->size, expected->size) << content;
        EXPECT_GT(frame->height(), 40) << content;
    }
}

TEST(TextContentView, ABehaviourThatFollowsTheOrientationKeepsAComponentOfItsOwn)
{
    // Anything of the common behaviour that an orientation decides, on the node or a variation,
    // keeps it in a component of its own (a turn re-describes that one, not the text).
    const auto landscape = Condition{ConditionType::orientation, ConditionComparator::equalTo, "Landscape"};
    FrameProperty sideways;
    sideways.width = 30;
    struct Case {
        const char* name;
        std::function<void(ViewData&)> change;
        bool ownComponent;
    };
    const Case cases[] = {
        {"plain", [](ViewData&) {}, false},
        {"a variation under another condition", [](ViewData& n) { addVariation(n, [](ViewData& v) { v.setOpacity(0.5); }); },
            false},
        {"a variation under an orientation condition",
            [&](ViewData& n) {
                n.setVariations({Variation<std::shared_ptr<ViewData>>("", landscape, std::make_shared<ViewData>())});
            },
            true},
        {"hidden in an orientation", [](ViewData& n) { n.setHiddenForOrientation("Landscape"); }, true},
        {"a frame for an orientation",
            [&](ViewData& n) { n.setFrameOrientationVariations({{DeviceOrientation::landscape, sideways}}); }, true},
        {"a variation hidden in an orientation",
            [](ViewData& n) { addVariation(n, [](ViewData& v) { v.setHiddenForOrientation("Landscape"); }); }, true},
        {"a variation with a frame for an orientation",
            [&](ViewData& n) {
                addVariation(n, [&](ViewData& v) {
                    v.setFrameOrientationVariations({{DeviceOrientation::landscape, sideways}});
                });
            },
            true},
    };
    for (const auto& c : cases) {
        auto text = node([&](ViewData& n) {
            n.setContent("copy");
            c.change(n);
        });
        Page page(text, changingProvider({.texts = {{"copy", "Shown"}}}));
        const auto tree = page.host.description();
        EXPECT_EQ(tree.find("CommonViewBehaviour") != std::string::npos, c.ownComponent) << c.name << "\n" << tree;
        EXPECT_NE(tree.find("Shown"), std::string::npos) << c.name << "\n" << tree;
    }
}

TEST(TextContentView, ATurnLeavesTheTextAsResolvedAndTheBehaviourFollowsTheNode)
{
    auto& device = DeviceProperties::shared();
    testsupport::drainMainLoop(); // the default device arrives first
    const auto previous = device.previewDeviceProperties().get();
    const auto turn = [&](DeviceOrientation orientation) {
        device.setPreviewDeviceProperties({LivePreviewDevice::tabletWide, orientation});
    };
    auto text = node([](ViewData& n) {
        n.setViewId("t");
        n.setContent("copy");
    });
    const auto provider = changingProvider({.texts = {{"copy", "Before"}}});
    Page page(text, provider);
    const auto shows = [&](const std::string& string) {
        page.settle();
        return page.host.description().find(string) != std::string::npos;
    };
    ASSERT_TRUE(shows("Before"));

    // The bound text changes; a turn does not resolve it again (the page's refresh would).
    provider->texts["copy"] = "After";
    turn(DeviceOrientation::landscape);
    EXPECT_TRUE(shows("Before")) << page.host.description();

    // Hidden in portrait from now on: the node's change resolves the text, and its behaviour now
    // follows the turns, in a component of its own (the text is still not resolved again).
    text->setHiddenForOrientation("Portrait");
    EXPECT_TRUE(shows("After")) << page.host.description();
    EXPECT_TRUE(shows("CommonViewBehaviour")) << page.host.description();
    provider->texts["copy"] = "Later";
    turn(DeviceOrientation::portrait);
    EXPECT_FALSE(shows("After")) << page.host.description();
    turn(DeviceOrientation::landscape);
    EXPECT_TRUE(shows("After")) << page.host.description();

    // Not any more: one component again, shown in both orientations.
    text->setHiddenForOrientation("");
    EXPECT_TRUE(shows("Later")) << page.host.description();
    EXPECT_FALSE(shows("CommonViewBehaviour")) << page.host.description();
    turn(DeviceOrientation::portrait);
    EXPECT_TRUE(shows("Later")) << page.host.description();
    device.setPreviewDeviceProperties(previous);
    testsupport::drainMainLoop();
}

TEST(TextContentView, EmptyTextIsAnInvisiblePointUnlessRendered)
{
    // The node's frame is applied by the behaviour every view shares, which the point leaves out.
    const auto frameOf = [](bool renders, bool throughVariation) {
        auto text = node([&](ViewData& n) {
            n.setViewId("t");
            n.setWidth(40);
            n.setHeight(20);
            n.setRendersEmptyString(renders && !throughVariation);
        });
        if (renders && throughVariation)
            addVariation(*text, [](ViewData& n) { n.setRendersEmptyString(true); });
        Page page(text);
        EXPECT_EQ(page.accessibility().find("label"), std::string::npos) << page.accessibility();
        return page.frame("t");
    };
    EXPECT_EQ(frameOf(false, false), std::nullopt);
    for (const bool throughVariation : {false, true}) {
        const auto frame = frameOf(true, throughVariation);
        ASSERT_TRUE(frame) << throughVariation;
        EXPECT_EQ(frame->size, (platform::ui::Size{40, 20}));
    }
}

TEST(TextContentView, ARenderedEmptyTextIsOneLineHighAndShowsItsBackground)
{
    const auto pageFor = [](const std::string& content, bool withBackground) {
        auto text = node([&](ViewData& n) {
            n.setViewId("t");
            n.setContent("copy");
            n.setWidth(120);
            n.setRendersEmptyString(true);
            if (withBackground)
                n.setColor(textviews::hex("FF0000"));
        });
        return std::make_unique<Page>(text, changingProvider({.texts = {{"copy", content}}}));
    };
    const auto line = pageFor("Ag", false)->frame("t");
    ASSERT_TRUE(line);
    ASSERT_GT(line->height(), 10);
    for (const bool withBackground : {false, true}) {
        const auto empty = pageFor("", withBackground);
        const auto frame = empty->frame("t");
        ASSERT_TRUE(frame) << withBackground;
        EXPECT_EQ(frame->size, (platform::ui::Size{120, line->height()})) << withBackground;
        if (withBackground) {
            // The background fills the line across the node's width.
            const auto pixels = empty->host.render();
            for (const double across : {0.1, 0.5, 0.9}) {
                EXPECT_TRUE(testsupport::ui::sameColor(
                    pixels.pixel(static_cast<int>(frame->minX() + across * 120), static_cast<int>(frame->midY())),
                    platform::ui::Color(1, 0, 0)))
                    << across;
            }
        }
    }
}

TEST(TextContentView, ContentUpdatesThatConcernTheNodeShowItsText)
{
    auto provider = changingProvider();
    auto text = node([](ViewData& n) {
        n.setContent("promo");
        n.setCustomContentProviders({"offers"});
    });
    Page page(text, provider);
    ASSERT_EQ(page.accessibility().find("Now on"), std::string::npos);
    provider->texts["promo"] = "Now on";
    auto& center = platform::NotificationCenter::defaultCenter();
    // Neither a text object nor another provider concerns the node.
    center.post(customContentUpdatedNotification, platform::AnyObject::value(std::string("offers")));
    center.post(customContentUpdatedNotification, platform::AnyObject::value(ContentProviderUpdateInfo{"other", {}}));
    page.settle();
    EXPECT_EQ(page.accessibility().find("Now on"), std::string::npos);
    center.post(customContentUpdatedNotification, platform::AnyObject::value(ContentProviderUpdateInfo{"offers", {}}));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        page.settle();
        return page.accessibility().find("Now on") != std::string::npos;
    })) << page.accessibility();
}

TEST(TextContentView, PageStateForTheNodeBecomesItsState)
{
    auto text = node([](ViewData& n) { n.setContent(""); });
    Page page(text);
    auto record = std::make_shared<StateProperty>();
    page.settings->actionPublisher.send(StateProperties{{"elsewhere", std::make_shared<StateProperty>()}});
    page.settings->actionPublisher.send(StateProperties{{text->statePropertyKey(), record}});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return text->property() == record; }));
}
