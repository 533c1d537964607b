#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/defaults/UserDefaults.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/EnvironmentValues.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/engine/EngineGlobals.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/StandardViews.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/NavigationStackState.h"
#include "viewengine/properties/NavigationInfo.h"

using namespace vitrane::ui;
using platform::ui::View;
using platform::ui::ViewHost;
using testsupport::ui::centerOf;
using testsupport::ui::pumpUntilIdle;
using testsupport::ui::tapAt;

namespace {

using Journal = std::vector<std::string>;

class Tracker final : public EventTracker {
public:
    explicit Tracker(std::shared_ptr<Journal> journal)
        : journal_(std::move(journal))
    {
    }
    void track(const Event& event) override
    {
        std::string line(event.eventName());
        for (const auto& value : event.eventValues())
            if (value.name == "previousPage")
                line += " " + value.name + "=" + value.value;
        journal_->push_back(line);
    }

private:
    std::shared_ptr<Journal> journal_;
};

class LocaleProvider final : public testsupport::FixedContentProvider {
public:
    using FixedContentProvider::FixedContentProvider;
    std::string currentLocale() const override { return locale; }
    std::string locale = "en_US";
};

class HostMode final : public ApplicationProxy {
public:
    explicit HostMode(RenderingMode mode)
        : mode_(mode)
    {
    }
    RenderingMode renderingMode() const override { return mode_; }

private:
    RenderingMode mode_;
};

std::shared_ptr<ViewData> block(const std::string& name, ViewType type = ViewType::vstack)
{
    auto node = std::make_shared<ViewData>(type);
    node->setName(name);
    return node;
}

// A link labelled by a block "<name>-label" whose destination "<name>-page" is named by its first
// child "<name>-child".
std::shared_ptr<ViewData> link(const std::string& name)
{
    auto node = std::make_shared<ViewData>(ViewType::navigationLink);
    node->setName(name);
    node->setNavigationLinkContent({block(name + "-label")});
    auto page = block(name + "-page");
    auto child = block(name + "-child");
    child->setDisplayName(name + " page");
    page->setViews({child});
    node->setNavigationLinkDestinationContent({page});
    return node;
}

std::shared_ptr<ViewData> navigation(std::vector<std::shared_ptr<ViewData>> children, std::string title = {})
{
    auto node = std::make_shared<ViewData>(ViewType::navigationView);
    node->setName("navigation");
    NavigationInfo info;
    info.titleBindingIdentifier = std::move(title);
    node->setNavigationInfo(info);
    node->setViews(std::move(children));
    return node;
}

// A page in one rendering mode: its store, a provider with a title text, analytics heard in a
// journal, and builders that draw a stack node as a 100 x 40 block named after the node. A spacer
// node draws a block named after the text size it is given.
class Page {
public:
    explicit Page(RenderingMode mode = RenderingMode::app)
        : previousProxy_(Module::sharedApplicationProxy())
    {
        Module::setSharedApplicationProxy(std::make_shared<HostMode>(mode));
        AnalyticsStub::shared().setTracker(tracker_);
        testsupport::FixedContent content;
        content.texts = {{"title", "Welcome"}};
        provider = std::make_shared<LocaleProvider>(content);
        auto made = std::make_shared<ViewBuilders>();
        registerNavigationViews(*made);
        made->set(FactoryView::vstackView, [](const ViewArguments& arguments) {
            return View(platform::ui::Color::red()).frame(100, 40).id(arguments.data->name());
        });
        made->set(FactoryView::spacerView, [](const ViewArguments& arguments) {
            const std::string name = arguments.data->name();
            return testsupport::ui::bodyView([name](platform::ui::BodyContext& context) {
                const auto size = context.environment<platform::ui::SizeCategoryKey>();
                return View(platform::ui::Color::blue()).frame(60, 30).id(name + ":" + platform::ui::toString(size));
            });
        });
        builders = std::move(made);
        heard_ = settings->viewDismissalPublisher.sink([this](const std::string& tag) { dismissed.push_back(tag); });
    }
    ~Page()
    {
        AnalyticsStub::shared().setTracker(nullptr);
        Module::setSharedApplicationProxy(previousProxy_);
    }

    View placed(const std::shared_ptr<ViewData>& node) const
    {
        return viewFactory(node, provider)
            .environment<CompositeSettingsKey>(settings)
            .environment<ViewBuildersKey>(builders);
    }
    void present(const ViewData& node, bool isPresented) const
    {
        CompositeSettings::ViewPresentationMessage message;
        message.viewKey = node.statePropertyKey();
        message.info.isPresented = isPresented;
        settings->viewPresentationPublisher.send(message);
    }
    std::vector<std::string> pageNames() const
    {
        std::vector<std::string> names;
        for (const auto& page : settings->pagePresentationState().pages())
            names.push_back(page.name);
        return names;
    }

    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
    std::shared_ptr<LocaleProvider> provider;
    std::shared_ptr<const ViewBuilders> builders;
    std::vector<std::string> dismissed;

private:
    std::shared_ptr<ApplicationProxy> previousProxy_;
    std::shared_ptr<Tracker> tracker_ = std::make_shared<Tracker>(journal);
    platform::AnyCancellable heard_;
};

bool tap(ViewHost& host, const std::string& id)
{
    pumpUntilIdle(host);
    const auto frame = host.frame(id);
    const bool tapped = frame && tapAt(host, centerOf(*frame));
    pumpUntilIdle(host);
    return tapped;
}

// Whether the view is on the top page (pages under it are drawn with no opacity).
bool shows(ViewHost& host, const std::string& id)
{
    pumpUntilIdle(host);
    return host.description().find("id(\"" + id + "\")") != std::string::npos && host.frame(id).has_value();
}

std::vector<platform::ui::Rect> framesOf(const ViewHost& host, const std::string& id)
{
    std::vector<platform::ui::Rect> found;
    for (const auto& [viewId, frame] : host.frames())
        if (viewId == platform::ui::ViewId(id))
            found.push_back(frame);
    return found;
}

class StackSwitch {
public:
    explicit StackSwitch(bool enabled)
    {
        platform::UserDefaults::standard()->set("navigationStackEnabledKey", enabled);
    }
    ~StackSwitch() { platform::UserDefaults::standard()->removeObject("navigationStackEnabledKey"); }
};

} // namespace

TEST(NavigationView, ATappedLinkPushesItsNamedPageAndTheBackControlPopsIt)
{
    const Page page;
    auto first = link("first");
    ViewHost host(page.placed(navigation({first})), {800, 600});
    ASSERT_TRUE(tap(host, "first-label"));

    // The whole destination is drawn; the page is known by its first child.
    EXPECT_TRUE(host.frame("first-page"));
    EXPECT_EQ(page.pageNames(), std::vector<std::string>{"first page"});
    const auto& pages = page.settings->pagePresentationState().pages();
    ASSERT_EQ(pages.size(), 1U);
    EXPECT_EQ(
        pages.front().identifier, first->navigationLinkDestinationContent().front()->views().front()->identifier());
    EXPECT_NE(pages.front().identifier, DestinationViewDescriptor::defaultValue().destinationViewID);
    EXPECT_EQ(*page.journal, Journal{"Page Load previousPage=default"});

    ASSERT_TRUE(tap(host, "navigationBack"));
    EXPECT_TRUE(page.pageNames().empty());
    EXPECT_EQ(page.journal->back(), "Page Load previousPage=first page");
    EXPECT_EQ(page.journal->size(), 2U);
}

TEST(NavigationView, PresentationActionsPushOnceAndPopTheLinksPageWithEverythingAbove)
{
    const Page page;
    auto first = link("first");
    first->setViewTags({"first-tag", "second-tag"});
    auto second = link("second");
    ViewHost host(page.placed(navigation({first, second})), {800, 600});
    pumpUntilIdle(host);

    page.present(*first, true);
    page.present(*first, true);
    pumpUntilIdle(host);
    EXPECT_EQ(page.pageNames(), std::vector<std::string>{"first page"});
    page.present(*second, true);
    pumpUntilIdle(host);
    EXPECT_EQ(page.pageNames(), (std::vector<std::string>{"first page", "second page"}));
    EXPECT_TRUE(shows(host, "second-page"));

    // The second link carries no tags: its page leaves without an announcement.
    page.present(*first, false);
    EXPECT_FALSE(shows(host, "second-page"));
    EXPECT_FALSE(shows(host, "first-page"));
    EXPECT_TRUE(shows(host, "first-label"));
    EXPECT_EQ(page.dismissed, std::vector<std::string>{"first-tag"});
    EXPECT_EQ(page.journal->size(), 3U);
    EXPECT_TRUE(page.pageNames().empty());
    EXPECT_EQ(page.journal->back(), "Page Load previousPage=second page");

    // A page that is not on the stack: nothing changes and nothing is reported.
    page.present(*second, false);
    pumpUntilIdle(host);
    EXPECT_EQ(page.journal->size(), 3U);
}

TEST(NavigationView, LayoutFollowsTheSwitchTheModeAndTheEnclosingStack)
{
    {
        // On the canvas the node shows its children in place under its own toolbar.
        const Page page(RenderingMode::canvas);
        ViewHost host(page.placed(navigation({block("child")}, "title")), {800, 600});
        pumpUntilIdle(host);
        EXPECT_NE(host.description().find("FauxToolbarView"), std::string::npos);
        EXPECT_EQ(host.description().find("NavigationStack"), std::string::npos);
        EXPECT_TRUE(host.frame("child"));
    }
    {
        // A navigation node inside a pushed page is shown in place; its link pushes onto the
        // stack outside.
        const Page page;
        auto inner = link("inner");
        auto outer = link("outer");
        outer->setNavigationLinkDestinationContent({navigation({inner}, "title")});
        ViewHost host(page.placed(navigation({outer})), {800, 600});
        ASSERT_TRUE(tap(host, "outer-label"));
        EXPECT_NE(host.description().find("FauxToolbarView"), std::string::npos);
        ASSERT_TRUE(tap(host, "inner-label"));
        EXPECT_EQ(page.pageNames().size(), 2U);
        EXPECT_TRUE(shows(host, "inner-page"));
    }
    {
        // Switched off: links show their labels and ignore presses and actions.
        const StackSwitch off(false);
        const Page page;
        auto first = link("first");
        ViewHost host(page.placed(navigation({first}, "title")), {800, 600});
        pumpUntilIdle(host);
        EXPECT_TRUE(host.frame("first-label"));
        EXPECT_FALSE(tap(host, "first-label"));
        page.present(*first, true);
        pumpUntilIdle(host);
        EXPECT_TRUE(page.pageNames().empty());
        EXPECT_FALSE(host.frame("first-page"));
        EXPECT_EQ(host.description().find("FauxToolbarView"), std::string::npos);
    }
}

TEST(NavigationView, TheDoubleColumnStyleShowsTheRootBesideThePushedPage)
{
    for (const NavigationStyle style : {NavigationStyle::default_, NavigationStyle::doubleColumn}) {
        const bool twoColumns = style == NavigationStyle::doubleColumn;
        const Page page;
        auto node = navigation({link("first")});
        NavigationInfo info = node->navigationInfo();
        info.viewStyle = style;
        node->setNavigationInfo(info);
        ViewHost host(page.placed(node), {900, 600});
        ASSERT_TRUE(tap(host, "first-label"));
        ASSERT_TRUE(shows(host, "first-page"));
        const auto pushed = *host.frame("first-page");
        // Two columns: the page it opened fills the right, the link stays on the left where it
        // still takes taps (the same page again changes nothing); one column: the page covers it.
        EXPECT_EQ(pushed.midX(), twoColumns ? 321 + (900 - 321) / 2.0 : 450) << pushed.description();
        EXPECT_EQ(host.frame("first-label")->maxX() < 320, twoColumns);
        EXPECT_EQ(tap(host, "first-label"), twoColumns);
        EXPECT_EQ(page.pageNames(), std::vector<std::string>{"first page"});
        EXPECT_EQ(page.journal->size(), 1U);
        EXPECT_EQ(host.frame("navigationSidebar").has_value(), twoColumns);
    }
}

TEST(NavigationView, ANewDirectionResetsTheStackAndANewLocaleOnlyWhenAsked)
{
    for (const bool reloadForLocale : {false, true}) {
        const Page page;
        auto first = link("first");
        auto node = navigation({first});
        node->setReloadNavigationViewForLocaleChange(reloadForLocale);
        ViewHost host(page.placed(node), {800, 600});
        pumpUntilIdle(host);
        page.present(*first, true);
        EXPECT_TRUE(shows(host, "first-page"));

        page.provider->locale = "fr_FR";
        node->setDisplayName("changed"); // the node announces a change, the view is evaluated again
        EXPECT_EQ(shows(host, "first-page"), !reloadForLocale) << reloadForLocale;

        page.present(*first, true);
        EXPECT_TRUE(shows(host, "first-page"));
        host.setEnvironment(platform::ui::EnvironmentValues().with<platform::ui::LayoutDirectionKey>(
            platform::ui::LayoutDirection::rightToLeft));
        EXPECT_FALSE(shows(host, "first-page"));
        EXPECT_TRUE(shows(host, "first-label"));
    }
}

TEST(FauxToolbarView, ShowsForATitleOrItemUnlessHiddenOrExporting)
{
    const Page page(RenderingMode::canvas);
    auto node = navigation({block("child")});
    ViewHost host(page.placed(node), {800, 600});
    const auto hasBar = [&host] {
        pumpUntilIdle(host);
        return host.description().find("FauxToolbarView") != std::string::npos;
    };
    EXPECT_FALSE(hasBar());

    // A toolbar list whose first node has no children counts as empty.
    node->setNavigationToolbarTrailingContent({block("empty")});
    EXPECT_FALSE(hasBar());
    auto item = block("holder");
    item->setViews({block("item")});
    node->setNavigationToolbarTrailingContent({item});
    EXPECT_TRUE(hasBar());
    node->setNavigationToolbarTrailingContent({});
    node->setNavigationToolbarLeadingContent({item});
    EXPECT_TRUE(hasBar());
    node->setNavigationToolbarLeadingContent({});

    NavigationInfo info;
    info.titleBindingIdentifier = "title";
    node->setNavigationInfo(info);
    EXPECT_TRUE(hasBar());
    page.settings->isExporting.set(true);
    EXPECT_FALSE(hasBar());
    page.settings->isExporting.set(false);
    EXPECT_TRUE(hasBar());

    auto hidden = std::make_shared<ViewData>();
    NavigationInfo hiddenInfo = info;
    hiddenInfo.barHidden = true;
    hidden->setNavigationInfo(hiddenInfo);
    node->setVariations({Variation("hidden", Condition::any(), hidden)});
    EXPECT_FALSE(hasBar());
}

TEST(FauxToolbarView, ALoneItemIsBalancedByAnInvisibleCopyOnTheOtherSide)
{
    const Page page(RenderingMode::canvas);
    for (const bool leadingItem : {true, false}) {
        auto holder = block("holder");
        holder->setViews({block("item", ViewType::spacer), block("second", ViewType::spacer)});
        auto node = navigation({});
        if (leadingItem)
            node->setNavigationToolbarLeadingContent({holder});
        else
            node->setNavigationToolbarTrailingContent({holder});
        ViewHost host(page.placed(node), {800, 600});
        pumpUntilIdle(host);

        // Only the holder's first child is drawn: once, and once more as the invisible copy.
        EXPECT_TRUE(framesOf(host, "second:large").empty());
        const auto items = framesOf(host, "item:large");
        ASSERT_EQ(items.size(), 2U);
        // One at each edge inside the bar's padding, equally wide, so the title between them
        // stays centred.
        const auto& left = items[0].minX() < items[1].minX() ? items[0] : items[1];
        const auto& right = items[0].minX() < items[1].minX() ? items[1] : items[0];
        EXPECT_DOUBLE_EQ(left.minX(), 12);
        EXPECT_DOUBLE_EQ(right.maxX(), 800 - 12);
        EXPECT_DOUBLE_EQ(left.width(), right.width());
        // The copy is the one drawn with no opacity, on the side without an item.
        const std::string described = host.description();
        EXPECT_NE(described.find("opacity(0)"), std::string::npos) << described;
    }
}

TEST(FauxToolbarView, ItemsStayAtExtraLargeAtAccessibilitySizes)
{
    const Page page(RenderingMode::canvas);
    auto holder = block("holder");
    holder->setViews({block("item", ViewType::spacer)});
    auto node = navigation({});
    node->setNavigationToolbarLeadingContent({holder});
    auto trailing = block("trailingHolder");
    trailing->setViews({block("other", ViewType::spacer)});
    node->setNavigationToolbarTrailingContent({trailing});
    const auto sized = [&](platform::ui::ContentSizeCategory size) {
        return platform::ui::EnvironmentValues().with<platform::ui::SizeCategoryKey>(size);
    };
    ViewHost host(page.placed(node), {800, 600}, sized(platform::ui::ContentSizeCategory::accessibilityExtraLarge));
    pumpUntilIdle(host);
    EXPECT_TRUE(host.frame("item:extraLarge"));
    EXPECT_TRUE(host.frame("other:extraLarge"));
    host.setEnvironment(sized(platform::ui::ContentSizeCategory::small));
    pumpUntilIdle(host);
    EXPECT_TRUE(host.frame("item:small"));
}
