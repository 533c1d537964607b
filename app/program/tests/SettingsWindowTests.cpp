// The settings scene's window on the private display: its decorations and size limits as the
// window manager is told them, what it draws, and closing (the views end, the window is kept).
#include <gtest/gtest.h>

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/program/ProgramScenes.h"
#include "app/settings/SettingsZud.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/TextLayout.h"
#include "platform/ui/render/Bitmap.h"
#include "platform/ui/render/DisplayList.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowSizeHints.h"
#include "testsupport/gtk/WindowTestSupport.h"

using namespace vitrane::app;

namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        static int made = 0;
        const std::string identifier = "com.vastel.ozt.VitraneApp.SettingsWindowTests" + std::to_string(++made);
        application_ = gtk_application_new(identifier.c_str(), G_APPLICATION_NON_UNIQUE);
        GError* error = nullptr;
        ASSERT_TRUE(g_application_register(G_APPLICATION(application_), nullptr, &error))
            << (error ? error->message : "");
        scenes_ = std::make_unique<ProgramScenes>(application_);
        // No lifecycle: the General tab shows the machine's facts alone.
        scenes_->setLifecycleSource([] { return std::shared_ptr<Lifecycle>(); });
    }
    void TearDown() override
    {
        scenes_.reset();
        testsupport::drainMainLoop();
        g_object_unref(application_);
    }

    GtkApplication* application_ = nullptr;
    std::unique_ptr<ProgramScenes> scenes_;
};

} // namespace

TEST_F(SettingsWindowTest, TheWindowIsDecoratedWithinItsLimitsAndDrawsTheHeader)
{
    scenes_->openSettings();
    auto* host = scenes_->settingsHost();
    ASSERT_TRUE(host);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*host));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*host));
    auto* window = GTK_WINDOW(host->nativeWindow());
    EXPECT_EQ(window, scenes_->settingsWindow());
    EXPECT_TRUE(gtk_window_get_decorated(window));
    EXPECT_TRUE(gtk_window_get_resizable(window));
    EXPECT_EQ(host->size(), SettingsZud::idealSize);

    // The toolkit writes the window's hints again as it lays the window out; the host puts its limits
    // back as soon as it sees the change.
    XSizeHints hints{};
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        hints = testsupport::gtk::windowSizeHints(*host);
        return (hints.flags & PMinSize) && (hints.flags & PMaxSize);
    })) << "the size limits are on the window";
    EXPECT_EQ(hints.min_width, 375);
    EXPECT_EQ(hints.min_height, 500);
    EXPECT_EQ(hints.max_width, 600);

    // The icon as drawn on the display: 72 points with the picture's blue at its edge.
    const auto icon = host->viewHost().frame("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size, (platform::ui::Size{72, 72}));
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(*host, [&](const platform::ui::Bitmap& shot) {
        const double scale = host->scale();
        const auto edge = shot.pixel(static_cast<int>((icon->minX() + 6) * scale),
            static_cast<int>((icon->minY() + 36) * scale));
        const auto middle = shot.pixel(static_cast<int>((icon->minX() + 36) * scale),
            static_cast<int>((icon->minY() + 36) * scale));
        return edge.b > 0.6 && edge.r < 0.4 && middle.r > 0.95 && middle.g > 0.95 && middle.b > 0.95;
    }));
    EXPECT_TRUE(host->viewHost().frame("generalTab")) << "it opens on General";
}

TEST_F(SettingsWindowTest, ClosingEndsTheViewsAndTheNextOpeningBuildsThemInTheSameWindow)
{
    scenes_->openSettings();
    auto* host = scenes_->settingsHost();
    ASSERT_TRUE(host);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*host));
    GtkWindow* window = scenes_->settingsWindow();
    ASSERT_TRUE(host->viewHost().frame("header"));

    gtk_window_close(window);
    testsupport::drainMainLoop();
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window)));
    EXPECT_FALSE(host->viewHost().frame("header")) << "its views ended";

    g_action_group_activate_action(G_ACTION_GROUP(application_), "settings", nullptr);
    EXPECT_EQ(scenes_->settingsWindow(), window);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return host->viewHost().frame("header").has_value(); }));
    EXPECT_TRUE(host->viewHost().frame("generalTab"));
}

namespace {

// The texts the window draws cut short, each with where it is drawn.
std::vector<std::string> cutTexts(const platform::ui::DisplayList& list)
{
    std::vector<std::string> cut;
    for (const auto& item : list.items())
        if (const auto* text = std::get_if<platform::ui::DisplayList::Text>(&item))
            if (text->layout && text->layout->isTruncated())
                cut.push_back(std::string(pango_layout_get_text(text->layout->pangoLayout())) + " at ("
                    + std::to_string(text->bounds.minX()) + ", " + std::to_string(text->bounds.minY()) + ") "
                    + std::to_string(text->bounds.width()) + " wide");
    return cut;
}

} // namespace

// At its ideal and at its narrowest width the General tab draws every label and value whole.
TEST_F(SettingsWindowTest, EveryRowShowsItsLabelWhole)
{
    scenes_->openSettings();
    auto* host = scenes_->settingsHost();
    ASSERT_TRUE(host);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*host));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*host));
    for (const double width : {SettingsZud::idealSize.width, SettingsZud::minimumSize.width}) {
        host->viewHost().setSize({width, SettingsZud::idealSize.height});
        host->viewHost().update();
        ASSERT_TRUE(host->viewHost().frame("locationButton"));
        const auto list = host->viewHost().displayList();
        EXPECT_EQ(cutTexts(list), std::vector<std::string>{}) << "at a width of " << width;
    }
}
