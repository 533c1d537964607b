#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/package/Package.h"
#include "content/productcomponents/PersonalizedCompareData.h"
#include "content/productcomponents/PersonalizedCompareManager.h"
#include "content/productcomponents/PersonalizedCompareView.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "platform/time/Clock.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/contentserver/ContentServer.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/SystemEventRecorder.h"
#include "viewengine/actions/Action.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/QRCodeInfo.h"

using namespace std::chrono_literals;
using namespace vitrane::core;
using vitrane::ui::ViewData;
namespace pui = platform::ui;
namespace vui = vitrane::ui;

namespace {

class CompareDisplay : public testing::Environment {
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
};
const auto* compareDisplay = testing::AddGlobalTestEnvironment(new CompareDisplay);

constexpr const char* viewLinkPath = "/api/v1/device/compare/qr";
const pui::Color loadingRed = pui::Color::rgb(1, 0, 0);
const pui::Color errorGreen = pui::Color::rgb(0, 1, 0);

class CompareViewAdapter final : public EndpointAdapting {
public:
    explicit CompareViewAdapter(std::string base)
        : base_(std::move(base))
    {
    }
    std::string baseURL() const override { return base_; }
    Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override { return {}; }

private:
    std::string base_;
};

std::shared_ptr<ViewData> colourBlock(const std::string& hex)
{
    auto node = std::make_shared<ViewData>(vui::ViewType::rectangle);
    vui::ColorInfo colour;
    colour.colorSelection = vui::ColorSelection::hex;
    colour.hexValue = hex;
    node->setColor(colour);
    node->setWidth(120);
    node->setHeight(120);
    return node;
}

// A QR code node that shows its provider's code text.
std::shared_ptr<ViewData> codeNode()
{
    auto node = std::make_shared<ViewData>(vui::ViewType::custom);
    node->setContent("qr");
    node->setName("code");
    const std::string record = "{}";
    node->setGeneralData({record.begin(), record.end()});
    auto info = node->qrCodeInfo();
    info.correctionLevel = vui::QRCodeInfo::CorrectionLevel::low;
    info.style = vui::QRCodeInfo::PatternStyle::square;
    node->setQrCodeInfo(info);
    node->setWidth(120);
    node->setHeight(120);
    return node;
}

std::shared_ptr<ViewData> pageOf(std::shared_ptr<ViewData> node)
{
    auto page = std::make_shared<ViewData>(vui::ViewType::vstack);
    page->setViews({std::move(node)});
    return page;
}

class PersonalizedCompareScreen : public ::testing::Test {
protected:
    void SetUp() override { package_->personalizedComparePollingInterval = 0; }
    void TearDown() override
    {
        PersonalizedCompareManager::removeManagers(*package_);
        EnvironmentContentProvider::provider(package_)->clearEntry("compareDevice", false);
        testsupport::drainMainLoop();
    }

    std::shared_ptr<ViewData> compareNode(const PersonalizedCompareData& settings, bool allChildren = true)
    {
        auto node = std::make_shared<ViewData>(vui::ViewType::custom);
        node->setContent("personalizedCompare");
        node->setName("compare");
        const auto text = foundation::coding::encode(settings).value();
        node->setGeneralData({text.begin(), text.end()});
        if (allChildren)
            node->setViews({codeNode(), colourBlock("FF0000"), colourBlock("00FF00")});
        else
            node->setViews({codeNode()});
        return node;
    }
    static PersonalizedCompareData settings(std::string selectionProperty)
    {
        PersonalizedCompareData data;
        data.selectionProperty = std::move(selectionProperty);
        vui::Action record;
        record.action = vui::Action::ActionType::setData;
        record.key = "picked";
        data.onReceiveSelectionActions = {record};
        return data;
    }
    pui::View page(const std::shared_ptr<ViewData>& node) const
    {
        return vui::compositeView(pageOf(node), provider_->contentProvider());
    }
    pui::EnvironmentValues environment() const
    {
        return pui::EnvironmentValues().with<vui::CompositeSettingsKey>(settings_);
    }
    void answerLink(const std::string& link, bool held = false)
    {
        server_.script("GET", viewLinkPath,
            testsupport::ScriptedAnswer{
                200, R"({"qrCode":")" + link + R"(","uuid":"g1"})", "application/json", {}, 0ms, held});
    }
    std::shared_ptr<PersonalizedCompareManager> managerOf(const std::shared_ptr<ViewData>& node) const
    {
        return PersonalizedCompareManager::registered(node->statePropertyKey());
    }
    bool settled(pui::ViewHost& host, const std::function<bool()>& condition)
    {
        const bool held = testsupport::runMainLoopUntil(condition, 20s);
        testsupport::ui::pumpUntilIdle(host);
        return held;
    }
    std::optional<std::string> environmentEntry() const
    {
        const auto entry = EnvironmentContentProvider::provider(package_)->customEntry("compareDevice");
        return entry ? std::optional<std::string>(entry->identifier) : std::nullopt;
    }

    testsupport::ContentServer server_;
    std::shared_ptr<NetworkRequestManager> network_ = NetworkRequestManager::make(
        std::make_shared<CompareViewAdapter>(server_.baseURL()), server_.sessionConfiguration(), std::nullopt);
    std::shared_ptr<Package> package_ = Package::make();
    std::shared_ptr<PackageContentProvider> provider_
        = PackageContentProvider::make(package_, std::nullopt, std::nullopt, network_);
    std::shared_ptr<vui::CompositeSettings> settings_ = vui::CompositeSettings::make();
    std::shared_ptr<testsupport::SystemEventRecorder> events_ = testsupport::SystemEventRecorder::install();
};

} // namespace

TEST_F(PersonalizedCompareScreen, ShowsTheChildOfEachStateAndTheLinkAsTheReadyQRCode)
{
    const std::string link = "https://compare.example/c?id=42";
    answerLink(link, true);
    const auto node = compareNode(settings("compareDevice"));
    pui::ViewHost host(page(node), {200, 200}, environment());
    testsupport::ui::pumpUntilIdle(host);
    ASSERT_TRUE(server_.waitForRequests(1, viewLinkPath));
    const auto manager = managerOf(node);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->state.get(), LoadableViewState::loading);
    EXPECT_TRUE(testsupport::ui::sameColor(host.render().pixel(100, 100), loadingRed));

    server_.release("GET", viewLinkPath);
    ASSERT_TRUE(settled(host, [&] { return manager->state.get() == LoadableViewState::ready; }));
    EXPECT_EQ(provider_->qrCodeUrl(), link);
    ASSERT_TRUE(testsupport::ui::waitForPictures(host));
    // The ready child draws exactly the code of the link.
    const auto reference = PackageContentProvider::make(package_, std::nullopt, std::nullopt, nullptr, link);
    pui::ViewHost expected(
        vui::compositeView(pageOf(codeNode()), reference->contentProvider()), {200, 200}, environment());
    testsupport::ui::pumpUntilIdle(expected);
    ASSERT_TRUE(testsupport::ui::waitForPictures(expected));
    EXPECT_EQ(host.render().pngData(), expected.render().pngData());
    reference->setQrCodeUrl("https://compare.example/c?id=43");
    pui::ViewHost other(
        vui::compositeView(pageOf(codeNode()), reference->contentProvider()), {200, 200}, environment());
    testsupport::ui::pumpUntilIdle(other);
    EXPECT_NE(host.render().pngData(), other.render().pngData());

    // A failing request shows the error child; the provider keeps the link it had.
    server_.script("GET", viewLinkPath, testsupport::ScriptedAnswer{500, "down"});
    manager->requestCompareLink();
    ASSERT_TRUE(settled(host, [&] { return manager->state.get() == LoadableViewState::error; }));
    EXPECT_TRUE(testsupport::ui::sameColor(host.render().pixel(100, 100), errorGreen));
    EXPECT_EQ(provider_->qrCodeUrl(), link);
}

TEST_F(PersonalizedCompareScreen, MissingChildrenShowBlankNodes)
{
    server_.script("GET", viewLinkPath, testsupport::ScriptedAnswer{500, "down"});
    const auto node = compareNode(settings("compareDevice"), false);
    pui::ViewHost host(page(node), {200, 200}, environment());
    testsupport::ui::pumpUntilIdle(host);
    const auto manager = managerOf(node);
    ASSERT_TRUE(manager);
    EXPECT_TRUE(testsupport::ui::sameColor(host.render().pixel(100, 100), pui::Color::white()));
    ASSERT_TRUE(settled(host, [&] { return manager->state.get() == LoadableViewState::error; }));
    EXPECT_TRUE(testsupport::ui::sameColor(host.render().pixel(100, 100), pui::Color::white()));
}

TEST_F(PersonalizedCompareScreen, ASelectionIsPublishedAndRunsTheActionsEveryTime)
{
    struct Case {
        std::string selectionProperty;
        std::optional<std::string> entry;
    };
    for (const auto& c : std::vector<Case>{{"compareDevice", "d.1"}, {"", std::nullopt}}) {
        PersonalizedCompareManager::removeManagers(*package_);
        EnvironmentContentProvider::provider(package_)->clearEntry("compareDevice", false);
        answerLink("https://compare.example/c");
        const auto node = compareNode(settings(c.selectionProperty));
        pui::ViewHost host(page(node), {200, 200}, environment());
        testsupport::ui::pumpUntilIdle(host);
        const auto manager = managerOf(node);
        ASSERT_TRUE(settled(host, [&] { return manager->state.get() == LoadableViewState::ready; }));

        int actionsRun = 0;
        auto runs = settings_->actionPublisher.sink([&](const vui::StateProperties&) { ++actionsRun; });
        std::vector<std::optional<std::string>> sent;
        auto subscription = PersonalizedCompareManager::globallySelectedDeviceSubject().sink(
            [&](const std::optional<std::string>& value) { sent.push_back(value); });
        sent.clear();

        manager->setSelectedDeviceIdentifier(std::string("d.1"));
        testsupport::ui::pumpUntilIdle(host);
        EXPECT_EQ(environmentEntry(), c.entry) << c.selectionProperty;
        EXPECT_EQ(actionsRun, 1) << c.selectionProperty;
        EXPECT_EQ(sent, (std::vector<std::optional<std::string>>{std::string("d.1")})) << c.selectionProperty;

        // The same identifier again is handled again.
        EnvironmentContentProvider::provider(package_)->clearEntry("compareDevice", false);
        manager->setSelectedDeviceIdentifier(std::string("d.1"));
        testsupport::ui::pumpUntilIdle(host);
        EXPECT_EQ(environmentEntry(), c.entry) << c.selectionProperty;
        EXPECT_EQ(actionsRun, 2) << c.selectionProperty;
        EXPECT_EQ(sent.size(), 2u) << c.selectionProperty;

        // None and the empty text are ignored.
        manager->setSelectedDeviceIdentifier(std::nullopt);
        manager->setSelectedDeviceIdentifier(std::string());
        testsupport::ui::pumpUntilIdle(host);
        EXPECT_EQ(actionsRun, 2) << c.selectionProperty;
        EXPECT_EQ(sent.size(), 2u) << c.selectionProperty;
    }
}

TEST_F(PersonalizedCompareScreen, ComingBackOnScreenAsksForANewLinkWithoutTheOldSelection)
{
    answerLink("https://compare.example/c");
    const auto node = compareNode(settings("compareDevice"));
    pui::ViewHost host(page(node), {200, 200}, environment());
    testsupport::ui::pumpUntilIdle(host);
    const auto manager = managerOf(node);
    ASSERT_TRUE(settled(host, [&] { return manager->state.get() == LoadableViewState::ready; }));
    manager->setSelectedDeviceIdentifier(std::string("d.1"));
    testsupport::ui::pumpUntilIdle(host);

    host.setRoot(pui::EmptyView());
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_EQ(manager->state.get(), LoadableViewState::loading);
    EXPECT_EQ(manager->selectedDeviceIdentifier().get(), "");

    int actionsRun = 0;
    auto runs = settings_->actionPublisher.sink([&](const vui::StateProperties&) { ++actionsRun; });
    std::vector<std::optional<std::string>> sent;
    auto subscription = PersonalizedCompareManager::globallySelectedDeviceSubject().sink(
        [&](const std::optional<std::string>& value) { sent.push_back(value); });
    sent.clear();
    host.setRoot(page(node));
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_TRUE(server_.waitForRequests(2, viewLinkPath));
    ASSERT_TRUE(settled(host, [&] { return manager->state.get() == LoadableViewState::ready; }));
    EXPECT_EQ(managerOf(node), manager);
    EXPECT_EQ(actionsRun, 0);
    EXPECT_TRUE(sent.empty());
}
