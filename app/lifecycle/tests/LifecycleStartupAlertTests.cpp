#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "app/lifecycle/tests/StartupTestSupport.h"
#include "app/location/RootCertificate.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/gtk/WindowTestSupport.h"

using namespace vitrane::app;
using startup_tests::StartupFixture;

namespace {

class StartupAlertWindows : public StartupFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        StartupFixture::SetUp();
    }
};

// How many pixels of the rectangle (in points) are dark, as drawn text is.
int darkPixels(const platform::ui::Bitmap& shot, const platform::ui::Rect& rect, double scale)
{
    int dark = 0;
    for (int y = static_cast<int>(rect.minY() * scale); y < static_cast<int>(rect.maxY() * scale); ++y) {
        for (int x = static_cast<int>(rect.minX() * scale); x < static_cast<int>(rect.maxX() * scale); ++x) {
            if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height())
                continue;
            const auto pixel = shot.pixel(x, y);
            dark += (pixel.r + pixel.g + pixel.b) < 1.2 ? 1 : 0;
        }
    }
    return dark;
}

} // namespace

TEST_F(StartupAlertWindows, MissingRootsAreNamedInAnAlertOverTheFrontWindowUntilItsButtonCloses)
{
    auto front = platform::gtk::WindowHost::create(
        platform::ui::View(platform::ui::Color::blue()), {.size = platform::ui::Size{800, 600}});
    ASSERT_TRUE(front);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*front));
    auto presenter = std::make_shared<WindowAlertPresenter>([&] { return front.get(); });
    auto given = collaborators();
    given.alertPresenter = presenter;
    useEnvironmentQA();
    launch(std::move(given));

    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return presenter->openWindows().size() == 1; }));
    EXPECT_TRUE(testsupport::runMainLoopUntil(
        [&] { return events_->countStartingWith("Failed to complete sequence delivery failed: ") == 1; }));
    auto& window = *presenter->openWindows()[0];
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(window.nativeWindow())), GTK_WINDOW(front->nativeWindow()));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(window));

    const auto description = window.viewHost().description();
    EXPECT_NE(description.find("Certificates Required"), std::string::npos) << description;
    for (const auto root : allRootCertificates)
        EXPECT_NE(description.find(std::string(displayName(root))), std::string::npos) << description;

    // Drawn: the page is dimmed around the alert and its texts are on show.
    const auto title = window.viewHost().presentedFrame("startupAlertTitle");
    const auto message = window.viewHost().presentedFrame("startupAlertMessage");
    ASSERT_TRUE(title && message);
    ASSERT_TRUE(testsupport::gtk::waitForScreenshot(window, [&](const platform::ui::Bitmap& shot) {
        const auto corner = shot.pixel(2, 2);
        return corner.r < 0.95 && darkPixels(shot, *title, window.scale()) > 20
            && darkPixels(shot, *message, window.scale()) > 40;
    }));

    const auto button = window.viewHost().presentedFrame("startupAlertButton");
    ASSERT_TRUE(button);
    testsupport::gtk::click(window, {button->midX(), button->midY()});
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return presenter->openWindows().empty(); }));
}

TEST_F(StartupAlertWindows, AnAlertRaisedOffTheMainThreadIsShownOnIt)
{
    auto presenter = std::make_shared<WindowAlertPresenter>();
    std::thread([presenter] { presenter->present({"Download Error", "The file failed to download.", "OK"}); }).join();
    EXPECT_TRUE(presenter->openWindows().empty());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return presenter->openWindows().size() == 1; }));
    auto& window = *presenter->openWindows()[0];
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(window.nativeWindow())), nullptr);
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(window));
    EXPECT_NE(window.viewHost().description().find("The file failed to download."), std::string::npos);
}
