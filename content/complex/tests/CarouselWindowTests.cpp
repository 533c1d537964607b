#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/complex/Carousel.h"
#include "content/complex/CarouselData.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::core;
namespace pui = platform::ui;

namespace {

const pui::Color windowPageColors[] = {pui::Color(1, 0, 0), pui::Color(0, 0.6, 0), pui::Color(0, 0, 1)};

class CarouselWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The drag needs no screen reader: without GTK's accessibility bridge fewer threads are
        // left running when the process ends, where the leak checker's tracer has tripped.
        ::setenv("GTK_A11Y", "none", 0);
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    }
};

} // namespace

TEST_F(CarouselWindow, ARealPointerDragPagesTheCarousel)
{
    const auto provider = PackageContentProvider::make(Package::make());
    const auto data = testsupport::decoded<CarouselData>(R"({"peekSize": 0, "spacing": 0, "pagesOnScreen": 1,
        "topCollapsibleMargin": 20, "bottomCollapsibleMargin": 20, "bindingIdentifiers": [
        {"displayName": "A", "identifier": "page0"}, {"displayName": "B", "identifier": "page1"},
        {"displayName": "C", "identifier": "page2"}]})");
    std::vector<std::int64_t> pages;
    Carousel::ItemBuilder items
        = [](const std::shared_ptr<vitrane::ui::ViewData>&, const std::string& identifier) -> std::optional<pui::View> {
        return pui::View(windowPageColors[identifier.back() - '0']);
    };
    const auto carousel = std::make_shared<const Carousel>(
        vitrane::ui::CompositeSettings::make(), 0, false, false, false,
        [&](std::int64_t page) { pages.push_back(page); }, data, provider->contentProvider(),
        std::make_shared<vitrane::ui::ViewData>(), std::make_shared<vitrane::ui::ViewData>(),
        vitrane::ui::DeviceProperties::make(), items, items);
    auto window = platform::gtk::WindowHost::create(
        pui::makeView(carousel), platform::gtk::WindowOptions{.size = pui::Size{400, 300}});
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    const auto showing = [&](const pui::Color& color) {
        return testsupport::gtk::waitForScreenshot(*window,
            [&](const pui::Bitmap& shot) { return testsupport::ui::sameColor(shot.pixel(200, 100), color, 0.05); });
    };
    ASSERT_TRUE(showing(windowPageColors[0]));

    testsupport::gtk::drag(*window, {300, 100}, {60, 100});
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return !pages.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(pages, std::vector<std::int64_t>{1});
    // At rest on the second page: it fills the window from the left edge.
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(*window, [&](const pui::Bitmap& shot) {
        return testsupport::ui::sameColor(shot.pixel(10, 100), windowPageColors[1], 0.05)
            && testsupport::ui::sameColor(shot.pixel(390, 100), windowPageColors[1], 0.05);
    }));
    const auto shot = window->screenshot();
    EXPECT_TRUE(shot.writePng((std::filesystem::current_path() / "carousel-window-drag.png").string()));
}
