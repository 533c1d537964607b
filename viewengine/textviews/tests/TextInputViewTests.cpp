#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/reactive/Cancellable.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "viewengine/actions/Action.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/modifiers/tests/NodeModifierTesting.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/textviews/tests/TextViewTesting.h"

using namespace vitrane::ui;
using nodemodifiers::addVariation;
using platform::ui::Color;
using textviews::ChangingProvider;
using textviews::Page;

namespace {

// An action that stores a record under `key` in the page's state.
Action setting(const std::string& key)
{
    Action action;
    action.action = Action::ActionType::setData;
    action.key = key;
    return action;
}

std::shared_ptr<ViewData> nodeOf(ViewType kind, const std::function<void(ViewData&)>& change = {})
{
    auto node = std::make_shared<ViewData>();
    node->setViewType(kind);
    if (change)
        change(*node);
    return node;
}

// The keys of the page state records sent while it lives, in order.
struct SentKeys {
    explicit SentKeys(CompositeSettings& settings)
        : cancellable(settings.actionPublisher.sink([this](const StateProperties& sent) {
            for (const auto& [key, record] : sent)
                keys.push_back(key);
        }))
    {
    }
    std::vector<std::string> keys;
    platform::AnyCancellable cancellable;
};

std::shared_ptr<ChangingProvider> providerWith(std::map<std::string, std::string, std::less<>> texts)
{
    auto provider = std::make_shared<ChangingProvider>();
    provider->texts = std::move(texts);
    return provider;
}

bool anyPixel(const platform::ui::Bitmap& pixels, const platform::ui::Rect& frame, const Color& colour)
{
    for (int x = static_cast<int>(frame.origin.x); x < static_cast<int>(frame.origin.x + frame.size.width); ++x)
        for (int y = static_cast<int>(frame.origin.y); y < static_cast<int>(frame.origin.y + frame.size.height); ++y)
            if (testsupport::ui::sameColor(pixels.pixel(x, y), colour))
                return true;
    return false;
}

class RecordingTracker final : public EventTracker {
public:
    void track(const Event& event) override { names.emplace_back(event.eventName()); }
    std::vector<std::string> names;
};

UserEvent event(UserEventTrigger trigger, const std::string& name)
{
    UserEvent made;
    made.eventTrigger = trigger;
    made.setEventName(name);
    return made;
}

} // namespace

TEST(TextFieldViews, PromptComesFromTheStoredName)
{
    struct Case {
        const char* name;
        std::string storedName;
        bool variation;
        std::string prompt;
    };
    const Case cases[] = {
        {"empty name", "", false, ""},
        {"bound name", "email.prompt", false, "Your e-mail"},
        {"variation on the name", "email.prompt", true, "Your e-mail"},
    };
    for (const auto kind : {ViewType::textField, ViewType::secureField}) {
        for (const auto& c : cases) {
            auto field = nodeOf(kind, [&](ViewData& n) {
                n.setName(c.storedName);
                if (c.variation)
                    addVariation(n, [](ViewData& v) { v.setName("other.prompt"); });
            });
            Page page(field, providerWith({{"email.prompt", "Your e-mail"}, {"other.prompt", "Other"}}));
            const auto tree = page.host.accessibilityTree();
            ASSERT_EQ(tree.children.size(), 1u) << tree.description();
            EXPECT_EQ(tree.children.front().label, c.prompt) << c.name << " " << tree.description();
        }
    }
}

TEST(TextFieldViews, FocusAndReturnRunTheNodesActions)
{
    for (const auto kind : {ViewType::textField, ViewType::secureField}) {
        auto field = nodeOf(kind, [](ViewData& n) {
            n.setViewId("field");
            n.setEditBeganActions({setting("began")});
            n.setEditEndedActions({setting("ended")});
            n.setActions({setting("stored")});
            addVariation(n, [](ViewData& v) { v.setActions({setting("returned")}); });
        });
        Page page(field);
        SentKeys sent(*page.settings);
        ASSERT_TRUE(page.host.focus("field"));
        page.settle();
        page.host.insertText("secret");
        page.settle();
        page.host.keyDown({"Return"});
        page.settle();
        page.host.keyDown({"Escape"});
        page.settle();
        const std::vector<std::string> expected = kind == ViewType::textField
            ? std::vector<std::string>{"began", "returned", "ended"}
            : std::vector<std::string>{"returned"};
        EXPECT_EQ(sent.keys, expected) << (kind == ViewType::textField ? "text field" : "secure field");
    }
}

TEST(TextFieldViews, TypingStaysInTheView)
{
    auto field = nodeOf(ViewType::textField, [](ViewData& n) { n.setViewId("field"); });
    Page page(field);
    const auto before = field->asData();
    int announcements = 0;
    const platform::AnyCancellable counting = field->objectWillChange().sink([&](const auto&) { ++announcements; });
    ASSERT_TRUE(page.host.focus("field"));
    page.host.insertText("hello");
    page.settle();
    EXPECT_NE(page.host.accessibilityTree().description().find("hello"), std::string::npos);
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(field->asData(), before);
    EXPECT_TRUE(page.settings->stateProperties.empty());
    EXPECT_TRUE(page.settings->publishedValuesManager().publishedValues("").empty());
}

TEST(TextFieldViews, OnlyTheTextFieldDrawsTheNodesColour)
{
    for (const auto kind : {ViewType::textField, ViewType::secureField}) {
        auto field = nodeOf(kind, [](ViewData& n) {
            n.setViewId("field");
            n.setColor(textviews::hex("FF0000"));
        });
        Page page(field);
        EXPECT_EQ(anyPixel(page.host.render(), *page.frame("field"), Color::rgb(1, 0, 0)), kind == ViewType::textField);
    }
}

namespace {

// A collapsible text of four text children, each showing the text bound to its own name.
struct Collapsible {
    explicit Collapsible(const std::function<void(ViewData&)>& change = {},
        std::map<std::string, std::string, std::less<>> texts
        = {{"summary", "Summary"}, {"extra", "Extra"}, {"more", "More"}, {"less", "Less"}})
        : tracker(std::make_shared<RecordingTracker>())
    {
        AnalyticsStub::shared().setTracker(tracker);
        node = nodeOf(ViewType::collapsibleText, [&](ViewData& n) {
            ViewDataList children;
            for (const char* name : {"summary", "extra", "more", "less"})
                children.push_back(nodeOf(ViewType::text, [&](ViewData& child) {
                    child.setContent(name);
                    child.setViewId(name);
                }));
            n.setViews(children);
            n.setUserEvents({event(UserEventTrigger::expanded, "first open"),
                event(UserEventTrigger::expanded, "second open"), event(UserEventTrigger::collapsed, "closed")});
            if (change)
                change(n);
        });
        page.emplace(node, providerWith(std::move(texts)));
    }
    ~Collapsible() { AnalyticsStub::shared().setTracker(nullptr); }

    bool tap(const std::string& label)
    {
        const auto frame = page->frame(label);
        if (!frame)
            return false;
        const bool tapped = testsupport::ui::tapAt(page->host, testsupport::ui::centerOf(*frame));
        page->settle();
        return tapped;
    }

    std::shared_ptr<RecordingTracker> tracker;
    std::shared_ptr<ViewData> node;
    std::optional<Page> page;
};

} // namespace

TEST(CollapsibleTextView, TapsExpandAndCollapse)
{
    Collapsible view;
    EXPECT_EQ(view.page->frame("extra"), std::nullopt);
    EXPECT_EQ(view.page->frame("less"), std::nullopt);
    ASSERT_TRUE(view.tap("more"));
    const auto summary = view.page->frame("summary"), extra = view.page->frame("extra");
    ASSERT_TRUE(summary && extra);
    EXPECT_GE(extra->origin.y, summary->origin.y + summary->size.height);
    EXPECT_EQ(view.page->frame("more"), std::nullopt);
    EXPECT_EQ(view.tracker->names, std::vector<std::string>{"first open"});
    ASSERT_TRUE(view.tap("less"));
    EXPECT_EQ(view.page->frame("extra"), std::nullopt);
    EXPECT_TRUE(view.page->frame("more"));
    EXPECT_EQ(view.tracker->names, (std::vector<std::string>{"first open", "closed"}));
}

TEST(CollapsibleTextView, NoButtonWithoutExtraText)
{
    struct Case {
        const char* name;
        std::function<void(ViewData&)> change;
    };
    const Case cases[] = {
        {"empty content", [](ViewData& n) { n.child(1)->setContent(""); }},
        {"tokens that resolve to nothing",
            [](ViewData& n) {
                n.child(1)->setContent("tokens");
                n.child(1)->setTokens({{"${a}", "nothing"}, {"${b}", "nothing"}});
            }},
    };
    for (const auto& c : cases) {
        Collapsible view(c.change, {{"summary", "Summary"}, {"tokens", "${a}${b}"}, {"more", "More"}});
        EXPECT_EQ(view.page->frame("more"), std::nullopt) << c.name;
        // The page can still expand it (child 1 is then an empty text, which shows nothing).
        Action expand;
        expand.action = Action::ActionType::changeState;
        view.page->settings->changeStatePublisher.send({view.node->statePropertyKey(), expand});
        view.page->settle();
        EXPECT_EQ(view.page->frame("less"), std::nullopt) << c.name;
        EXPECT_EQ(view.tracker->names, std::vector<std::string>{"first open"}) << c.name;
    }
}

TEST(CollapsibleTextView, ExpansionAnimatesAsTheNodeSays)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    using T = AnimationInfo::AnimationType;
    for (const auto type : {T::none, T::inherited, T::easeInOut}) {
        Collapsible view([&](ViewData& n) {
            AnimationInfo animation;
            animation.animationType = type;
            n.setExpansionAnimationInfo(animation);
        });
        ASSERT_TRUE(view.tap("more"));
        EXPECT_EQ(view.page->host.isAnimating(), type == T::easeInOut) << foundation::rawValue(type);
    }
}
