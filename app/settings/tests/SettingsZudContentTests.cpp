// The settings window's "Content" pane through the view runtime, headless: what it observes, when
// its content data is made and the state it starts from and keeps.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings/SettingsZudContent.h"
#include "app/settings/tests/SettingsContentTestSupport.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "testsupport/ui/UiTestSupport.h"

namespace {

namespace pui = platform::ui;
using vitrane::app::SettingsZudContent;
using vitrane::app::SettingsZudContentData;

class ContentPaneTest : public startup_tests::StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // As the application delegate does: the lifecycle is launched at its first read.
        SettingsZudContent::setApplicationLifecycle([this] {
            if (!lifecycle_) {
                ++launches;
                launch();
                lifecycle_->cancelAllSequences();
            }
            return lifecycle_;
        });
        SettingsZudContent::setDataFactory([this](std::shared_ptr<vitrane::app::Lifecycle> lifecycle) {
            EXPECT_EQ(lifecycle, lifecycle_);
            SettingsZudContentData::Collaborators given;
            given.previewsRoot = temp_.path() / "Documents";
            given.display = std::make_shared<settings_tests::RecordingDisplay>();
            made.push_back(SettingsZudContentData::make(std::move(lifecycle), std::move(given)));
            return made.back();
        });
    }
    void TearDown() override
    {
        host_.reset();
        made.clear();
        SettingsZudContent::setApplicationLifecycle({});
        SettingsZudContent::setDataFactory({});
        StartupFixture::TearDown();
    }

    // The tab: re-evaluated when `evaluations` changes, showing the pane while `shown` is true.
    void showTab()
    {
        host_ = std::make_unique<pui::ViewHost>(testsupport::ui::bodyView([this](pui::BodyContext& context) {
            evaluations.emplace(context.state<int>(0));
            shown.emplace(context.state<bool>(true));
            if (!**shown)
                return pui::View(pui::Text("No pane"));
            return pui::View(pui::VStack({pui::Text("Tab " + std::to_string(**evaluations)),
                pui::makeView<SettingsZudContent>()}));
        }));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
    }
    bool shows(const std::string& text) const { return host_->description().find(text) != std::string::npos; }
    void tap(const char* id)
    {
        const auto frame = host_->frame(id);
        ASSERT_TRUE(frame) << id;
        ASSERT_TRUE(testsupport::ui::tapAt(*host_, testsupport::ui::centerOf(*frame)));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_));
    }
    void pump() { ASSERT_TRUE(testsupport::ui::pumpUntilIdle(*host_)); }

    int launches = 0;
    std::vector<std::shared_ptr<SettingsZudContentData>> made;
    std::optional<pui::State<int>> evaluations;
    std::optional<pui::State<bool>> shown;
    std::unique_ptr<pui::ViewHost> host_;
};

TEST_F(ContentPaneTest, AFreshPaneStartsClosedEmptyAndWithItsOwnData)
{
    showTab();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->lifecycle(), lifecycle_);
    for (const auto* text : {"showPlanoSync: false", "showConfirmPackageDeleteAlert: false", "packageIsLoading: none",
             "searchFieldText: \\\"\\\""})
        EXPECT_TRUE(shows(text)) << text << "\n" << host_->description();
}

TEST_F(ContentPaneTest, TheTabsReEvaluationKeepsThePaneStateAndRemovalStartsAfresh)
{
    showTab();
    tap("sync");
    tap("delete");
    EXPECT_TRUE(shows("showPlanoSync: true"));

    evaluations->set(1);
    pump();
    EXPECT_TRUE(shows("Tab 1"));
    EXPECT_TRUE(shows("showPlanoSync: true"));
    EXPECT_TRUE(shows("showConfirmPackageDeleteAlert: true"));
    EXPECT_EQ(made.size(), 1u) << "the factory runs once for the pane's place";

    shown->set(false);
    pump();
    shown->set(true);
    pump();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(made[1], made[0]);
    EXPECT_TRUE(shows("showPlanoSync: false"));
    EXPECT_TRUE(shows("showConfirmPackageDeleteAlert: false"));
    EXPECT_EQ(launches, 1);
}

TEST_F(ContentPaneTest, APaneObservesTheLifecyclesOwnSessionAndReachabilityAndMakesNothingUntilShown)
{
    EXPECT_EQ(launches, 0);
    // Built before any session exists: reading the lifecycle makes it, and its session.
    const SettingsZudContent pane;
    EXPECT_EQ(launches, 1);
    ASSERT_TRUE(lifecycle_);
    ASSERT_TRUE(pane.session());
    EXPECT_EQ(pane.session(), lifecycle_->session());
    ASSERT_TRUE(pane.serverReachability());
    EXPECT_EQ(pane.serverReachability(), lifecycle_->serverReachability());

    const SettingsZudContent another;
    EXPECT_EQ(another.session(), pane.session());
    EXPECT_EQ(another.serverReachability(), pane.serverReachability());
    EXPECT_TRUE(made.empty()) << "a pane never shown makes no content data";
    EXPECT_TRUE(server_.requests("/api/v1/stores/countries").empty());
}

} // namespace
