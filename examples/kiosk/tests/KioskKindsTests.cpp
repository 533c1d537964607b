// The example package's page of component kinds in a window: each kind shows its own view, none a
// stand-in, and the window's picture is kept as kinds-page.png beside the test program's run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "examples/kiosk/Kiosk.h"
#include "examples/sample/ExamplePackage.h"
#include "examples/sample/PageDisplay.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/render/Bitmap.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace vitrane::examples;

TEST(KioskKinds, EveryKindOnThePageShowsItsOwnView)
{
    KioskOptions options;
    options.package = examplePackageFolder();
    options.page = "Kinds";
    options.size = platform::ui::Size{1024, 768};
    const PageDisplay kinds = displayPackagePage(options.package, options.page, options.locale);
    ASSERT_FALSE(kinds.error) << *kinds.error;
    auto window = openKioskWindow(options, kinds);
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::ui::waitForPictures(window->viewHost()));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));

    const auto shown = window->viewHost().description();
    for (const char* view :
        {"Carousel", "CollectionPickerView", "Revealer", "LocaleToggle", "LocaleOverlay", "OffersFilterView",
            "OffersDisplayView", "CurrentProductProviderView", "TextCollection", "SyncedAccessoriesProviderView"})
        EXPECT_NE(shown.find(view), std::string::npos) << view;
    EXPECT_EQ(shown.find("ComplexViewStandIn"), std::string::npos);
    // The text collection's items and the revealer's title are on screen.
    EXPECT_TRUE(window->viewHost().frame(platform::ui::ViewId("kindsRevealerTitle")));
    const auto collection = window->viewHost().frame(platform::ui::ViewId("kindsTextCollection"));
    ASSERT_TRUE(collection);

    const auto shot = window->screenshot();
    // One 240 x 12 mark per note of the collection: three notes.
    int marked = 0;
    for (int y = static_cast<int>(collection->minY()); y < static_cast<int>(collection->maxY()); ++y)
        for (int x = static_cast<int>(collection->minX()); x < static_cast<int>(collection->maxX()); ++x)
            marked += testsupport::ui::sameColor(shot.pixel(x, y), platform::ui::Color::rgba8(0x5B, 0x8C, 0x5A), 0.05);
    EXPECT_GT(marked, 2 * 240 * 12);
    EXPECT_LE(marked, 3 * 240 * 12);
    const auto file = std::filesystem::current_path() / "kinds-page.png";
    ASSERT_TRUE(shot.writePng(file.string()));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
}
