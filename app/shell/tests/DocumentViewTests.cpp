// The document view of the example package rendered by the headless host: re-rendering on
// content changes, the layout direction of the locale, the page-load event and the export
// acknowledgement.
#include <gtest/gtest.h>

#include <fstream>

#include "app/document/SelectedPageFile.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/shell/DocumentView.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/LocalContentPreviewContentProvider.h"
#include "app/shell/tests/ShellTestSupport.h"
#include "content/contentdata/ContentData.h"
#include "content/package/PackageSettings.h"
#include "content/pages/Page.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::app;
namespace ui = vitrane::ui;
namespace fs = std::filesystem;

namespace {

constexpr platform::ui::Size viewSize{1024, 768};

struct PageLoads final : ui::EventTracker {
    std::vector<std::pair<std::string, std::string>> events;
    void track(const ui::Event& event) override { events.emplace_back(event.eventType(), event.eventName()); }
};

bool showsText(const platform::ui::ViewHost& host, std::string_view text)
{
    return host.description().find(text) != std::string::npos;
}

class DocumentViewTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = shelltests::copyExamplePackage(temp_.path()); }
    void TearDown() override
    {
        ui::AnalyticsStub::shared().setTracker(nullptr);
        LocalContentPreviewContentProvider::clearTemporaryPreviewItems();
        if (document_)
            document_->close();
        testsupport::drainMainLoop();
    }

    // Opens the copy in the locale and makes the model of a page (the landing page unless named).
    std::shared_ptr<DocumentViewDisplayModel> show(const std::string& locale, bool configure = false)
    {
        document_ = shelltests::openDocument(folder_);
        if (!document_)
            return nullptr;
        if (configure)
            document_->configure(*lifecycle_, false);
        document_->package()->setCurrentLocale(locale);
        document_->package()->loadContentData(locale);
        const auto landing = document_->package()->page(document_->package()->settings()->landingPage());
        if (!landing)
            return nullptr;
        settings_ = ui::CompositeSettings::make();
        return std::make_shared<DocumentViewDisplayModel>(document_, landing->decodedViewData(), settings_, lifecycle_);
    }

    testsupport::TempFolder temp_{"shell-view"};
    fs::path folder_;
    std::shared_ptr<Lifecycle> lifecycle_ = Lifecycle::make({});
    std::shared_ptr<Document> document_;
    std::shared_ptr<ui::CompositeSettings> settings_;
};

} // namespace

TEST_F(DocumentViewTest, AChangedBoundTextIsShownAfterTheRefreshWithTheSameModel)
{
    const auto model = show("en_CA");
    ASSERT_TRUE(model);
    EXPECT_EQ(settings_->pagePresentationState().currentPageName(), model->pageViewData.get()->displayName());
    platform::ui::ViewHost host(documentView(model, settings_), viewSize);
    ASSERT_TRUE(showsText(host, "Evening Light")) << host.description();

    document_->package()->currentContentData()->entriesByID.at("home.title").value = "Morning Mist";
    host.update();
    testsupport::drainMainLoop();
    host.update();
    EXPECT_TRUE(showsText(host, "Evening Light"));

    platform::NotificationCenter::defaultCenter().post(
        std::string(vitrane::core::Package::contentRefreshedNotification));
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] {
        host.update();
        return showsText(host, "Morning Mist");
    })) << host.description();
}

TEST_F(DocumentViewTest, ARightToLeftLocaleMirrorsTheLayout)
{
    // The same texts in Arabic, so only the direction differs.
    fs::copy_file(folder_ / "content_data" / "en_CA.json", folder_ / "content_data" / "ar.json");
    std::map<std::string, platform::ui::Rect> frames[2];
    int index = 0;
    for (const char* locale : {"en_CA", "ar"}) {
        const auto model = show(locale);
        ASSERT_TRUE(model);
        platform::ui::ViewHost host(documentView(model, settings_), viewSize);
        ASSERT_TRUE(showsText(host, "Evening Light")) << locale << host.description();
        for (const char* id : {"bannerText", "localeButton"}) {
            const auto frame = host.frame(id);
            ASSERT_TRUE(frame) << id << testsupport::ui::framesById(host);
            frames[index][id] = *frame;
        }
        document_->close();
        document_.reset();
        ++index;
    }
    for (const auto& [id, ltr] : frames[0]) {
        const auto& rtl = frames[1].at(id);
        EXPECT_NEAR(rtl.size.width, ltr.size.width, 0.5) << id;
        EXPECT_NEAR(rtl.minY(), ltr.minY(), 0.5) << id;
        EXPECT_NEAR(rtl.minX(), viewSize.width - ltr.maxX(), 0.5) << id;
    }
}

TEST_F(DocumentViewTest, PageLoadsNameTheInterstitialPageOnlyWhenItIsTheSelectedOne)
{
    const auto tracker = std::make_shared<PageLoads>();
    ui::AnalyticsStub::shared().setTracker(tracker);
    lifecycle_->mode().builderPreviewEntered();

    struct Case {
        const char* name;
        bool selectInterstitial;
        const char* expected;
    };
    for (const auto& c : {Case{"no page selected", false, "Landing Page Load"},
             Case{"interstitial selected", true, "Interstitial Page Load"}}) {
        SCOPED_TRACE(c.name);
        tracker->events.clear();
        // The example names an interstitial page it lacks: the About page becomes it.
        const auto opened = shelltests::openDocument(folder_);
        ASSERT_TRUE(opened);
        const auto about = opened->package()->pages().back()->identifier();
        opened->close();
        if (c.selectInterstitial)
            std::ofstream(packageSideFile(folder_, "spage"), std::ios::binary) << SelectedPageFile::encode(about);
        else
            fs::remove(packageSideFile(folder_, "spage"));
        const auto model = show("en_CA", true);
        ASSERT_TRUE(model);
        document_->package()->settings()->setInterstitialPage(about);

        platform::ui::ViewHost host(documentView(model, settings_), viewSize);
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] {
            host.update();
            return !tracker->events.empty();
        }));
        // In builder preview the content comes from the preview provider, which takes what the
        // builder pushes while it lives.
        platform::NotificationCenter::defaultCenter().post(
            std::string(LocalContentPreviewContentProvider::addTemporaryPreviewItemNotification),
            platform::AnyObject::value(vitrane::core::ContentDataEntry(
                "public.plain-text", "Title", "home.title", "Preview Title", "builder", false)));
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] {
            host.update();
            return showsText(host, "Preview Title");
        }));
        EXPECT_EQ(tracker->events, (std::vector<std::pair<std::string, std::string>>{{"Page Load", c.expected}}));
        document_->close();
        document_.reset();
        LocalContentPreviewContentProvider::clearTemporaryPreviewItems();
    }
}

TEST_F(DocumentViewTest, AnExportIsAcknowledgedOnceTwoSecondsLaterWithItsRequest)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const auto model = show("en_CA");
    ASSERT_TRUE(model);
    platform::ui::ViewHost host(documentView(model, settings_), viewSize);

    std::vector<std::string> acknowledged;
    const auto observer = platform::NotificationCenter::defaultCenter().observe(
        ui::CompositeSettings::exportChangesCompleteNotification(), {}, std::nullopt,
        [&](const platform::Notification& notification) {
            const auto* request = notification.object.get<std::string>();
            acknowledged.push_back(request ? *request : "none");
        });
    platform::NotificationCenter::defaultCenter().post(
        ui::CompositeSettings::willExportNotification(), platform::AnyObject::value(std::string("capture-1")));
    testsupport::drainMainLoop();
    ASSERT_TRUE(settings_->isExporting.get());
    testsupport::ui::advanceClock(host, std::chrono::milliseconds(1900));
    EXPECT_TRUE(acknowledged.empty());
    testsupport::ui::advanceClock(host, std::chrono::milliseconds(200));
    EXPECT_EQ(acknowledged, std::vector<std::string>{"capture-1"});

    // The end of the export acknowledges nothing more.
    settings_->handleDidCaptureImages();
    testsupport::ui::advanceClock(host, std::chrono::seconds(5));
    EXPECT_EQ(acknowledged, std::vector<std::string>{"capture-1"});
}
