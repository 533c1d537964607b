#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/components/Component.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace vitrane::core;
using vitrane::ui::ViewData;
namespace pui = platform::ui;

namespace {

std::shared_ptr<ViewData> referenceTree(const std::string& json)
{
    auto decoded = ViewData::decodeTree(json);
    EXPECT_TRUE(decoded.isSuccess()) << json;
    return decoded.isSuccess() ? decoded.value() : std::make_shared<ViewData>();
}

// A box of 40 by 10 named by its view id.
std::string referenceBox(const std::string& id)
{
    return R"({"viewType": "vstack", "viewId": ")" + id + R"(", "width": 40, "height": 10})";
}

std::string customNode(const std::string& content, const std::string& viewKey)
{
    return R"({"viewType": "custom", "content": ")" + content + R"(", "viewKey": ")" + viewKey + R"("})";
}

// A view shown under a page store.
struct ReferenceShown {
    explicit ReferenceShown(pui::View view)
        : host(std::move(view), {300, 300},
            pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(vitrane::ui::CompositeSettings::make()))
    {
        EXPECT_TRUE(testsupport::ui::pumpUntilIdle(host));
    }
    bool shows(const std::string& id) const { return host.frame(pui::ViewId(id)).has_value(); }
    pui::ViewHost host;
};

class CustomViewReference : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A component whose tree shows a box and, through a reference of its own, the page's tree.
        component_ = Component::make(foundation::UUID::random());
        page_ = Page::make(foundation::UUID::random());
        component_->setDecodedViewData(referenceTree(R"({"viewType": "vstack", "views": [)"
            + referenceBox("componentBox") + ", " + customNode("", page_->identifierString()) + "]}"));
        page_->setDecodedViewData(
            referenceTree(R"({"viewType": "vstack", "views": [)" + referenceBox("pageBox") + "]}"));
        page_->addComponent(component_);
        package_->addPages({page_});
        provider_ = PackageContentProvider::make(package_);
    }
    void TearDown() override { testsupport::drainMainLoop(); }

    pui::View shownNode(const std::string& content, const std::string& viewKey) const
    {
        return vitrane::ui::compositeView(
            referenceTree(R"({"viewType": "vstack", "views": [)" + customNode(content, viewKey) + "]}"),
            provider_->contentProvider());
    }

    std::shared_ptr<Package> package_ = Package::make();
    std::shared_ptr<Component> component_;
    std::shared_ptr<Page> page_;
    std::shared_ptr<PackageContentProvider> provider_;
};

} // namespace

TEST_F(CustomViewReference, ANodeOfNoKindShowsTheTreeItsViewKeyNames)
{
    struct Case {
        const char* what;
        std::string content;
        std::string viewKey;
        bool showsComponent;
        bool showsPage;
    };
    const std::vector<Case> cases{
        // The nested reference inside the component resolves through the same provider.
        {"capitalised kind name", "Carousel", component_->identifierString(), true, true},
        {"no content", "", component_->identifierString(), true, true},
        {"a page", "", page_->identifierString(), false, true},
        {"an unknown identifier", "Carousel", foundation::UUID::random().uuidString(), false, false},
        {"no identifier at all", "Carousel", "not a uuid", false, false},
        {"a kind with a view key", "carousel", component_->identifierString(), false, false},
    };
    for (const auto& c : cases) {
        ReferenceShown shown(shownNode(c.content, c.viewKey));
        EXPECT_EQ(shown.shows("componentBox"), c.showsComponent) << c.what << "\n" << shown.host.description();
        EXPECT_EQ(shown.shows("pageBox"), c.showsPage) << c.what << "\n" << shown.host.description();
    }
}

TEST_F(CustomViewReference, TheReferencedTreeIsTheComponentsOwnNodes)
{
    ReferenceShown shown(shownNode("", component_->identifierString()));
    ASSERT_TRUE(shown.shows("componentBox"));
    // A change of the component's node reaches the shown view: it is observed, not copied.
    component_->decodedViewData()->views().front()->setWidth(80);
    EXPECT_TRUE(testsupport::ui::pumpUntilIdle(shown.host));
    EXPECT_EQ(shown.host.frame(pui::ViewId("componentBox"))->width(), 80);
}

TEST_F(CustomViewReference, OnlyACustomNodeNamesAComplexKind)
{
    // The engine asks about nodes of the view kind too: their content names no complex kind.
    const auto node
        = R"({"viewType": "view", "content": "carousel", "viewKey": ")" + component_->identifierString() + R"("})";
    ReferenceShown shown(vitrane::ui::compositeView(
        referenceTree(R"({"viewType": "vstack", "views": [)" + node + "]}"), provider_->contentProvider()));
    EXPECT_TRUE(shown.shows("componentBox")) << shown.host.description();
}
