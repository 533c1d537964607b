#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "testsupport/viewengine/LogSinkCapture.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CascadeAnimationController.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/NavigationStackState.h"
#include "viewengine/properties/CascadeAnimationInfo.h"

using namespace vitrane::ui;
using platform::ui::View;

namespace {

std::string viewName(FactoryView view)
{
    return std::string(foundation::rawValue(view));
}

std::shared_ptr<ViewData> nodeOfKind(ViewType kind)
{
    auto node = std::make_shared<ViewData>();
    node->setViewType(kind);
    return node;
}

// One view built by the factory: what it was given and the serial number its state took when it
// was first shown (a view that keeps its identity keeps its number).
struct Built {
    ViewArguments arguments;
    int serial = 0;
};

// Hosts the factory of a node under a page store, with builders that record what they are given
// and show views with a state of their own.
class FactoryHost {
public:
    explicit FactoryHost(std::shared_ptr<ViewData> node, std::optional<platform::ui::GeometryProxy> geometry = {},
        bool withSettings = true)
        : node_(std::move(node))
    {
        settings_->stateProperties.emplace("promo", std::make_shared<StateProperty>());
        auto builders = std::make_shared<ViewBuilders>();
        for (const auto view : foundation::allCases<FactoryView>()) {
            builders->set(view, [built = built_, serials = serials_](const ViewArguments& arguments) {
                return testsupport::ui::bodyView([arguments, built, serials](platform::ui::BodyContext& context) {
                    auto serial = context.state<int>(0);
                    if (*serial == 0)
                        serial.set(++*serials);
                    built->push_back({arguments, *serial});
                    return View(platform::ui::Text(viewName(arguments.view)));
                });
            });
        }
        auto environment = platform::ui::EnvironmentValues().with<ViewBuildersKey>(std::move(builders));
        if (withSettings)
            environment = environment.with<CompositeSettingsKey>(settings_);
        host_.emplace(viewFactory(node_, provider_, std::move(geometry)), platform::ui::Size{400, 300}, environment);
        settle();
    }

    // Lets the host catch up; keeps the views built since the last time, in building order.
    void settle()
    {
        EXPECT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
        // A view whose state was just seeded runs once more; its last run counts.
        latest_.clear();
        for (const auto& entry : *built_) {
            auto same = std::find_if(
                latest_.begin(), latest_.end(), [&](const Built& seen) { return seen.serial == entry.serial; });
            if (same != latest_.end())
                *same = entry;
            else
                latest_.push_back(entry);
        }
        built_->clear();
    }
    const std::vector<Built>& latest() const { return latest_; }
    std::vector<FactoryView> views() const
    {
        std::vector<FactoryView> out;
        for (const auto& entry : latest_)
            out.push_back(entry.arguments.view);
        return out;
    }

    const std::shared_ptr<CompositeSettings>& settings() const { return settings_; }
    const std::shared_ptr<ContentProvider>& provider() const { return provider_; }

private:
    std::shared_ptr<ViewData> node_;
    std::shared_ptr<CompositeSettings> settings_ = CompositeSettings::make();
    std::shared_ptr<ContentProvider> provider_
        = std::make_shared<testsupport::FixedContentProvider>(testsupport::FixedContent{});
    std::shared_ptr<std::vector<Built>> built_ = std::make_shared<std::vector<Built>>();
    std::shared_ptr<int> serials_ = std::make_shared<int>(0);
    std::vector<Built> latest_;
    std::optional<platform::ui::ViewHost> host_;
};

const platform::ui::GeometryProxy geometry{{120, 80}, {{10, 20}, {120, 80}}, {400, 300}};

} // namespace

TEST(ViewFactory, EveryKindBuildsTheViewOfItsRowWithThatRowsArguments)
{
    using F = FactoryView;
    struct Row {
        ViewType kind;
        FactoryView view;
        bool geometry = true;
    };
    const std::vector<Row> rows{{ViewType::vstack, F::vstackView}, {ViewType::hstack, F::hstackView},
        {ViewType::zstack, F::zstackView}, {ViewType::list, F::listView}, {ViewType::rectangle, F::rectangleView},
        {ViewType::systemImage, F::systemImageView}, {ViewType::image, F::imageView}, {ViewType::spacer, F::spacerView},
        {ViewType::text, F::textContentView}, {ViewType::collapsibleText, F::collapsibleTextView},
        {ViewType::view, F::customView}, {ViewType::page, F::customPageView}, {ViewType::tab, F::tabView},
        {ViewType::custom, F::customView}, {ViewType::scrollView, F::scrollView}, {ViewType::localWebView, F::webView},
        {ViewType::remoteWebView, F::webView}, {ViewType::textField, F::textFieldView},
        {ViewType::secureField, F::secureFieldView}, {ViewType::navigationView, F::navigationView},
        {ViewType::navigationLink, F::navigationLinkView}, {ViewType::picker, F::pickerView},
        {ViewType::multiLevelPicker, F::multiLevelPickerView}, {ViewType::datePicker, F::datePickerView},
        {ViewType::slider, F::sliderView}, {ViewType::toggle, F::toggleView}, {ViewType::stepper, F::stepperView},
        {ViewType::divider, F::dividerView}, {ViewType::form, F::formView}, {ViewType::section, F::sectionView},
        {ViewType::video, F::videoView}, {ViewType::linkButton, F::linkButtonView},
        {ViewType::pageTabView, F::pageTabView}, {ViewType::activityIndicatorView, F::activityIndicator},
        {ViewType::color, F::colorView}, {ViewType::collectionView, F::collectionView},
        {ViewType::conditionalView, F::conditionalView}, {ViewType::gridView, F::gridView},
        {ViewType::repeatingView, F::repeatingView}, {ViewType::disclosureGroup, F::disclosureGroupView},
        {ViewType::context, F::contextView}, {ViewType::viewThatFits, F::viewThatFitsView},
        {ViewType::menu, F::menuView, false}, {ViewType::textGenerator, F::textGeneratorView, false},
        {ViewType::localeValueResolver, F::localeValueResolverView, false}, {ViewType::bentoView, F::bentoView, false}};
    const std::vector<ViewType> takeSettings{ViewType::multiLevelPicker, ViewType::textGenerator, ViewType::bentoView};
    const std::vector<ViewType> cascade{
        ViewType::vstack, ViewType::hstack, ViewType::collectionView, ViewType::gridView, ViewType::repeatingView};
    auto among = [](ViewType kind, const std::vector<ViewType>& kinds) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    ASSERT_EQ(rows.size(), 46U);

    for (const auto& row : rows) {
        SCOPED_TRACE(foundation::rawValue(row.kind));
        auto node = nodeOfKind(row.kind);
        FactoryHost factory(node, geometry);
        ASSERT_EQ(factory.views(), std::vector<FactoryView>{row.view});
        const ViewArguments& arguments = factory.latest().front().arguments;
        EXPECT_EQ(arguments.data, node);
        EXPECT_EQ(arguments.contentProvider, factory.provider());
        EXPECT_EQ(arguments.geometry, row.geometry ? std::optional(geometry) : std::nullopt);
        EXPECT_EQ(arguments.settings, among(row.kind, takeSettings) ? factory.settings() : nullptr);
        EXPECT_EQ(arguments.stateProperties.size(), row.kind == ViewType::text ? 1U : 0U);
        EXPECT_EQ(arguments.destinationDescriptor,
            row.kind == ViewType::navigationLink ? &DestinationViewDescriptor::defaultValue() : nullptr);
        EXPECT_EQ(arguments.cascadeAnimationController != nullptr, among(row.kind, cascade));
        EXPECT_EQ(arguments.initialText, "");
        EXPECT_FALSE(arguments.initialFlag);
        EXPECT_EQ(arguments.initialPage, 0);
    }

    FactoryHost empty(nodeOfKind(ViewType::empty), geometry);
    EXPECT_TRUE(empty.latest().empty());
}

TEST(ViewFactory, AButtonNodeFillsTheSlotsOfItsStoredFlagsInOrder)
{
    using F = FactoryView;
    struct Case {
        bool popover, modal, alert, externalApp;
        std::vector<FactoryView> views;
    };
    const std::vector<Case> cases{
        {false, false, false, false, {F::buttonView}},
        {true, false, true, false, {F::buttonViewWithPopover, F::buttonViewWithAlert}},
        {false, false, false, true, {F::buttonViewWithAppIdentifier}},
        {true, true, true, true,
            {F::buttonViewWithPopover, F::buttonViewWithModal, F::buttonViewWithAlert, F::buttonViewWithAppIdentifier}},
    };
    for (const auto& c : cases) {
        auto node = nodeOfKind(ViewType::button);
        node->setShowPopover(c.popover);
        node->setShowModal(c.modal);
        node->setShowAlert(c.alert);
        node->setOpenExternalApp(c.externalApp);
        FactoryHost factory(node, geometry);
        EXPECT_EQ(factory.views(), c.views);
        for (const auto& built : factory.latest()) {
            EXPECT_EQ(built.arguments.data, node);
            EXPECT_EQ(built.arguments.geometry, std::optional(geometry));
            EXPECT_FALSE(built.arguments.initialFlag);
        }
    }

    // A variation does not choose the button.
    auto node = nodeOfKind(ViewType::button);
    auto modal = std::make_shared<ViewData>();
    modal->setShowModal(true);
    node->setVariations({ViewDataVariation("modal", Condition::any(), modal)});
    EXPECT_EQ(FactoryHost(node).views(), std::vector<FactoryView>{F::buttonView});
}

TEST(ViewFactory, ButtonsComeAndGoWithTheFlagsEachKeepingItsPlace)
{
    using F = FactoryView;
    auto node = nodeOfKind(ViewType::button);
    FactoryHost factory(node);
    ASSERT_EQ(factory.views(), std::vector<FactoryView>{F::buttonView});

    node->setShowAlert(true);
    factory.settle();
    ASSERT_EQ(factory.views(), std::vector<FactoryView>{F::buttonViewWithAlert});
    const int alert = factory.latest().front().serial;

    // The alert button stays itself while a popover button comes in before it.
    node->setShowPopover(true);
    factory.settle();
    ASSERT_EQ(factory.views(), (std::vector<FactoryView>{F::buttonViewWithPopover, F::buttonViewWithAlert}));
    EXPECT_EQ(factory.latest().back().serial, alert);

    node->setShowPopover(false);
    node->setShowAlert(false);
    factory.settle();
    EXPECT_EQ(factory.views(), std::vector<FactoryView>{F::buttonView});
}

TEST(ViewFactory, SectionsAndLinkButtonsTakeTheirFirstChildrenOrBlankNodes)
{
    auto section = nodeOfKind(ViewType::section);
    const ViewDataList headers{nodeOfKind(ViewType::text), nodeOfKind(ViewType::text), nodeOfKind(ViewType::text)};
    section->setHeaderViews(headers);
    section->setSectionContents({nodeOfKind(ViewType::vstack)});
    FactoryHost sectionFactory(section);
    ASSERT_EQ(sectionFactory.latest().size(), 1U);
    const auto& sectionArguments = sectionFactory.latest().front().arguments;
    EXPECT_EQ(sectionArguments.header, headers.front());
    EXPECT_EQ(sectionArguments.sectionContent, section->sectionContents().front());
    ASSERT_NE(sectionArguments.footer, nullptr);
    EXPECT_EQ(sectionArguments.footer->viewType(), ViewType::empty);
    EXPECT_TRUE(sectionArguments.footer->views().empty());

    auto link = nodeOfKind(ViewType::linkButton);
    const ViewDataList descriptions{nodeOfKind(ViewType::text), nodeOfKind(ViewType::image)};
    link->setViews(descriptions);
    FactoryHost linkFactory(link);
    ASSERT_EQ(linkFactory.latest().size(), 1U);
    const auto& linkArguments = linkFactory.latest().front().arguments;
    EXPECT_EQ(linkArguments.descriptionView, descriptions.front());
    ASSERT_NE(linkArguments.buttonView, nullptr);
    EXPECT_EQ(linkArguments.buttonView->viewType(), ViewType::empty);
    EXPECT_NE(linkArguments.buttonView->identifier(), link->identifier());
}

TEST(ViewFactory, AContainerGetsANewCascadeControllerWithItsNodesDelay)
{
    auto node = nodeOfKind(ViewType::vstack);
    node->modifyCascadeAnimationInfo([](CascadeAnimationInfo& info) { info.delay = 0.3; });
    FactoryHost factory(node);
    ASSERT_EQ(factory.latest().size(), 1U);
    const auto controller = factory.latest().front().arguments.cascadeAnimationController;
    ASSERT_NE(controller, nullptr);
    EXPECT_DOUBLE_EQ(controller->delayBetweenTasks(), 0.3);
    EXPECT_TRUE(controller->allAnimationTasks().empty());
    EXPECT_FALSE(controller->animationInProgress());

    node->setContent("again");
    factory.settle();
    ASSERT_EQ(factory.latest().size(), 1U);
    EXPECT_NE(factory.latest().front().arguments.cascadeAnimationController, controller);
}

TEST(ViewFactory, AViewKeepsItsStateWhileItsKindMapsToTheSameView)
{
    auto node = nodeOfKind(ViewType::text);
    FactoryHost factory(node);
    ASSERT_EQ(factory.latest().size(), 1U);
    const int text = factory.latest().front().serial;

    node->setContent("changed");
    factory.settle();
    ASSERT_EQ(factory.latest().size(), 1U);
    EXPECT_EQ(factory.latest().front().serial, text);

    node->setViewType(ViewType::image);
    factory.settle();
    ASSERT_EQ(factory.views(), std::vector<FactoryView>{FactoryView::imageView});
    EXPECT_NE(factory.latest().front().serial, text);

    // view and custom share one view.
    node->setViewType(ViewType::view);
    factory.settle();
    ASSERT_EQ(factory.latest().size(), 1U);
    const int custom = factory.latest().front().serial;
    node->setViewType(ViewType::custom);
    factory.settle();
    ASSERT_EQ(factory.latest().size(), 1U);
    EXPECT_EQ(factory.latest().front().serial, custom);
}

TEST(ViewFactory, KindsThatReadThePageStoreShowNothingWithoutOneAndSayWhy)
{
    for (const auto kind : {ViewType::text, ViewType::multiLevelPicker, ViewType::textGenerator, ViewType::bentoView}) {
        SCOPED_TRACE(foundation::rawValue(kind));
        testsupport::LogSinkCapture log;
        FactoryHost factory(nodeOfKind(kind), {}, false);
        EXPECT_TRUE(factory.latest().empty());
        const auto entries = log.entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().type, LogType::error);
        EXPECT_NE(entries.front().message.find(foundation::rawValue(kind)), std::string::npos);
    }
    EXPECT_EQ(FactoryHost(nodeOfKind(ViewType::textField), {}, false).views(),
        std::vector<FactoryView>{FactoryView::textFieldView});
}

TEST(ViewFactory, KindsWithoutAViewYetShowAPlaceholderNamingTheKind)
{
    // Builders with placeholders only, so the test holds whichever kinds have views by now.
    auto node = nodeOfKind(ViewType::custom);
    platform::ui::ViewHost host(
        viewFactory(node, std::make_shared<testsupport::FixedContentProvider>(testsupport::FixedContent{})), {800, 600},
        platform::ui::EnvironmentValues().with<ViewBuildersKey>(std::make_shared<const ViewBuilders>()));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    const std::string description = host.description();
    EXPECT_NE(description.find("CustomView"), std::string::npos) << description;
    EXPECT_NE(description.find("PlaceholderView(kind: custom)"), std::string::npos) << description;
    EXPECT_TRUE(testsupport::ui::sameColor(host.render().pixel(200, 150), platform::ui::Color::white()));
}
