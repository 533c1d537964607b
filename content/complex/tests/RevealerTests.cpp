#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/complex/Revealer.h"
#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/ui/graphics/Font.h"
#include "platform/ui/host/AccessibilityTree.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/NodeJson.h"
#include "viewengine/actions/Action.h"
#include "viewengine/actions/StateChangeActionInfo.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace vitrane::core;
namespace pui = platform::ui;
using testsupport::nodeJson;

namespace {

std::string revealerBox(const std::string& id, double width, double height, const std::string& extra = {})
{
    return R"({"viewType": "vstack", "viewId": ")" + id + R"(", "width": )" + std::to_string(width) + R"(, "height": )"
        + std::to_string(height) + extra + "}";
}

const std::string revealerEvents = R"("userEvents": [{"eventTrigger": "openedRevealer", "eventName": "open 1"},
    {"eventTrigger": "closedRevealer", "eventName": "close 1"},
    {"eventTrigger": "openedRevealer", "eventName": "open 2"},
    {"eventTrigger": "closedRevealer", "eventName": "close 2"}])";

// A revealer node: a 200 x 40 title bar (`bar`, with its own children) above the content boxes.
std::string revealerJson(
    const std::vector<std::string>& content, const std::string& barChildren = {}, const std::string& extra = {})
{
    std::string bar
        = R"({"viewType": "hstack", "viewId": "bar", "width": 200, "height": 40, "views": [)" + barChildren + "]}";
    return R"({"viewType": "custom", "content": "revealer", "viewId": "revealer", )" + revealerEvents + extra
        + R"(, "buttonViews": [)" + bar + R"(], "views": [)" + nodeJson("vstack", "", content) + "]}";
}

struct RevealerTracker final : vitrane::ui::EventTracker {
    void track(const vitrane::ui::Event& event) override { names.emplace_back(event.eventName()); }
    std::vector<std::string> names;
};

// A page holding one revealer node, drawn by the package content provider.
class RevealerPage : public ::testing::Test {
protected:
    void SetUp() override { vitrane::ui::AnalyticsStub::shared().setTracker(tracker_); }
    void TearDown() override
    {
        vitrane::ui::AnalyticsStub::shared().setTracker(nullptr);
        host_.reset();
        testsupport::drainMainLoop();
    }

    void giveTexts(const std::vector<std::pair<std::string, std::string>>& texts)
    {
        ContentDataDictionary root;
        root.identifier = "root";
        root.entries.emplace();
        for (const auto& [identifier, value] : texts)
            root.entries->emplace_back("public.plain-text", identifier, identifier, value, "", false);
        auto content = std::make_shared<ContentData>();
        content->loadData({root});
        package_->contentDataForAllLocales()[package_->currentLocale()] = content;
    }

    void show(const std::string& revealer)
    {
        node_ = testsupport::decodedNode(revealer);
        showNode();
    }
    void showNode()
    {
        auto page = std::make_shared<vitrane::ui::ViewData>();
        page->setViewType(vitrane::ui::ViewType::vstack);
        page->setViews({node_});
        host_ = std::make_unique<pui::ViewHost>(vitrane::ui::compositeView(page, provider_->contentProvider()),
            pui::Size{200, 400}, pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(settings_));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
    }

    pui::Rect frame(const char* id) const
    {
        const auto found = host_->frame(pui::ViewId(id));
        EXPECT_TRUE(found) << id;
        return found.value_or(pui::Rect{});
    }
    bool plusTurnedBy(int degrees) const
    {
        return host_->description().find("rotationEffect(degrees: " + std::to_string(degrees) + ",")
            != std::string::npos;
    }
    bool shows(const char* id) const { return host_->frame(pui::ViewId(id)).has_value(); }

    void tapBar()
    {
        EXPECT_TRUE(testsupport::ui::tapAt(*host_, testsupport::ui::centerOf(frame("bar"))));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
    }

    void sendState(vitrane::ui::StateChangeActionInfo::StateChangeType type)
    {
        vitrane::ui::Action action;
        action.action = vitrane::ui::Action::ActionType::changeState;
        action.key = node_->statePropertyKey();
        action.changeStateActionInfo.stateChangeType = type;
        vitrane::ui::performActions({action}, settings_, provider_->contentProvider());
        testsupport::drainMainLoop();
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
    }

    // The title bar's accessibility element: the one with the button trait.
    std::optional<pui::AccessibilityNode> barElement() const
    {
        std::vector<pui::AccessibilityNode> pending{host_->accessibilityTree()};
        while (!pending.empty()) {
            auto element = std::move(pending.back());
            pending.pop_back();
            for (const auto& trait : element.traits) {
                if (trait.find("utton") != std::string::npos)
                    return element;
            }
            for (auto& child : element.children)
                pending.push_back(std::move(child));
        }
        return std::nullopt;
    }

    std::shared_ptr<RevealerTracker> tracker_ = std::make_shared<RevealerTracker>();
    std::shared_ptr<Package> package_ = Package::make();
    std::shared_ptr<PackageContentProvider> provider_ = PackageContentProvider::make(package_);
    std::shared_ptr<vitrane::ui::CompositeSettings> settings_ = vitrane::ui::CompositeSettings::make();
    std::shared_ptr<vitrane::ui::ViewData> node_;
    std::unique_ptr<pui::ViewHost> host_;
};

} // namespace

TEST_F(RevealerPage, TapsOpenAndCloseTrackingTheFirstEventOfEachKind)
{
    show(revealerJson({revealerBox("first", 200, 30), revealerBox("second", 200, 50)}));
    // Closed: the bar and half a point; no content exists.
    EXPECT_DOUBLE_EQ(frame("revealer").height(), 40.5);
    EXPECT_FALSE(shows("first"));
    EXPECT_TRUE(plusTurnedBy(0));

    tapBar();
    EXPECT_DOUBLE_EQ(frame("revealer").height(), 40 + 30 + 8 + 50);
    EXPECT_DOUBLE_EQ(frame("first").minY(), frame("bar").maxY());
    EXPECT_DOUBLE_EQ(frame("second").minY(), frame("first").maxY() + 8);
    EXPECT_TRUE(plusTurnedBy(45));
    EXPECT_EQ(tracker_->names, std::vector<std::string>{"open 1"});

    tapBar();
    EXPECT_DOUBLE_EQ(frame("revealer").height(), 40.5);
    EXPECT_FALSE(shows("first"));
    EXPECT_EQ(tracker_->names, (std::vector<std::string>{"open 1", "close 1"}));
}

TEST_F(RevealerPage, StateChangeActionsOpenAndCloseLikeTaps)
{
    show(revealerJson({revealerBox("first", 200, 30)}));
    sendState(vitrane::ui::StateChangeActionInfo::StateChangeType::turnOn);
    EXPECT_TRUE(shows("first"));
    EXPECT_DOUBLE_EQ(frame("revealer").height(), 70);
    EXPECT_EQ(tracker_->names, std::vector<std::string>{"open 1"});
    sendState(vitrane::ui::StateChangeActionInfo::StateChangeType::turnOff);
    EXPECT_FALSE(shows("first"));
    EXPECT_DOUBLE_EQ(frame("revealer").height(), 40.5);
    EXPECT_EQ(tracker_->names, (std::vector<std::string>{"open 1", "close 1"}));
    // A tap after the action closes what the action opened.
    sendState(vitrane::ui::StateChangeActionInfo::StateChangeType::turnOn);
    tapBar();
    EXPECT_FALSE(shows("first"));
    EXPECT_EQ(tracker_->names, (std::vector<std::string>{"open 1", "close 1", "open 1", "close 1"}));
}

TEST_F(RevealerPage, WithoutContentItStillOpensAndTurnsThePlus)
{
    show(revealerJson({}));
    tapBar();
    EXPECT_DOUBLE_EQ(frame("revealer").height(), 40);
    EXPECT_TRUE(plusTurnedBy(45));
    EXPECT_EQ(tracker_->names, std::vector<std::string>{"open 1"});
}

TEST_F(RevealerPage, TheBarReadsTheAlternativeTextsWhileOpen)
{
    giveTexts({{"label", "Details"}, {"hint", "Shows the details"}, {"altLabel", "Fewer details"},
        {"altHint", "Hides the details"}});
    show(revealerJson({revealerBox("first", 200, 30)}, {},
        R"(, "accessibilityInfo": {"accessibilityLabel": "label", "accessibilityHint": "hint"},
        "altStateAccessibilityInfo": {"accessibilityLabel": "altLabel", "accessibilityHint": "altHint"})"));
    auto bar = barElement();
    ASSERT_TRUE(bar) << host_->accessibilityTree().description();
    EXPECT_EQ(bar->label, "Details");
    EXPECT_EQ(bar->hint, "Shows the details");
    tapBar();
    bar = barElement();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->label, "Fewer details");
    EXPECT_EQ(bar->hint, "Hides the details");
    tapBar();
    EXPECT_EQ(barElement()->label, "Details");
}

TEST_F(RevealerPage, AButtonInTheBarRunsItsActionAndTheSameTapToggles)
{
    auto button = std::make_shared<vitrane::ui::ViewData>(vitrane::ui::ViewType::button);
    button->setViewId("barButton");
    button->setButtonViews({testsupport::decodedNode(
        revealerBox("barLabel", 60, 30, R"(, "color": {"colorSelection": "Hexadecimal", "hexValue": "0000FF"})"))});
    vitrane::ui::Action own;
    own.action = vitrane::ui::Action::ActionType::changeState;
    own.key = "bar.button";
    button->setActions({own});
    std::vector<std::string> heard;
    auto listening = settings_->changeStatePublisher.sink(
        [&heard](
            const vitrane::ui::CompositeSettings::ChangeStateMessage& message) { heard.push_back(message.viewKey); });
    node_ = testsupport::decodedNode(revealerJson({revealerBox("first", 200, 30)}));
    node_->buttonViews().front()->setViews({button});
    showNode();
    EXPECT_TRUE(testsupport::ui::tapAt(*host_, testsupport::ui::centerOf(frame("barLabel"))));
    testsupport::drainMainLoop();
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
    EXPECT_EQ(heard, std::vector<std::string>{"bar.button"});
    EXPECT_TRUE(shows("first"));
    EXPECT_EQ(tracker_->names, std::vector<std::string>{"open 1"});
}

TEST(RevealerPlus, FontFollowsTheTextStyleOrTheSizeAndWeight)
{
    struct Case {
        double size;
        const char* name;
        const char* weight;
        pui::Font expected;
    };
    using pui::Font;
    using pui::FontWeight;
    using pui::TextStyle;
    const std::vector<Case> cases{
        {-1, "tavos-title-3", "", Font::system(TextStyle::title3)},
        {-1, "footnote", "", Font::system(TextStyle::footnote)},
        {-1, "", "", Font::system(TextStyle::title2)},
        {-1, "title2", "", Font::system(TextStyle::title2)},
        {-1, "caption2", "", Font::system(TextStyle::caption2)},
        {-1, "title3", "", Font::system(TextStyle::title3)},
        {-1, "tavos-large-title", "bold", Font::system(TextStyle::largeTitle)},
        {20, "Bold", "Bold", Font::system(20, FontWeight::semibold)},
        {20, "footnote", "ultralight", Font::system(20, FontWeight::ultraLight)},
        {12, "", "bold", Font::system(12, FontWeight::bold)},
    };
    for (const auto& c : cases) {
        vitrane::ui::FontInfo font;
        font.setFontName(c.name);
        font.fontSize = c.size;
        font.fontWeight = c.weight;
        EXPECT_EQ(Revealer::plusFont(font), c.expected) << c.size << " " << c.name << " " << c.weight;
    }
}
