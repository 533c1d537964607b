// The example package's landing page in the window, as a screen reader reads it over the accessibility bus.
#include <gtest/gtest.h>

#include <algorithm>

#include "examples/kiosk/Kiosk.h"
#include "examples/sample/ExamplePackage.h"
#include "examples/sample/PageDisplay.h"
#include "platform/gtk/WindowHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/AtspiReader.h"
#include "testsupport/gtk/WindowTestSupport.h"

using namespace vitrane::examples;
using testsupport::gtk::AtspiNode;

namespace {

class ScreenReaderDisplay : public testing::Environment {
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
};
const auto* screenReaderDisplay = testing::AddGlobalTestEnvironment(new ScreenReaderDisplay);

TEST(KioskAccessibility, AScreenReaderReadsTheExamplePage)
{
    KioskOptions options;
    options.package = examplePackageFolder();
    options.page = "Home";
    options.size = platform::ui::Size{1024, 768};
    const PageDisplay shown = displayPackagePage(options.package, options.page, options.locale);
    auto window = openKioskWindow(options, shown);
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    auto reader = testsupport::gtk::connectAtspiReader();
    ASSERT_TRUE(reader) << "no accessibility bus in this session";

    // Every element the page exports, by the role and label a screen reader reads.
    auto spoken = [](const platform::ui::AccessibilityNode& tree) {
        std::vector<std::pair<std::string, std::string>> elements;
        for (const auto& element : tree.children) {
            elements.emplace_back(toString(element.role), element.label);
        }
        return elements;
    };
    auto readsAll = [](const std::vector<std::pair<std::string, std::string>>& elements) {
        return [elements](const AtspiNode& app) {
            return std::all_of(elements.begin(), elements.end(),
                [&](const auto& element) { return app.find(element.first, element.second) != nullptr; });
        };
    };
    auto before = spoken(window->viewHost().accessibilityTree());
    ASSERT_NE(
        std::find(before.begin(), before.end(), std::pair<std::string, std::string>("button", "Show the details")),
        before.end());
    ASSERT_GE(std::count_if(before.begin(), before.end(), [](const auto& e) { return e.first == "label"; }), 3);
    auto reading = testsupport::gtk::readOwnApplicationUntil(*reader, readsAll(before));
    ASSERT_TRUE(reading.satisfied) << (reading.tree ? reading.tree->outline() : "(no application)");

    // The page's button pressed through its accessible action shows the details, for the eye
    // and for the ear.
    const AtspiNode* more = reading.tree->find("button", "Show the details");
    ASSERT_TRUE(more);
    EXPECT_TRUE(testsupport::gtk::doAtspiAction(*reader, *more, "element.press"));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return window->viewHost().frame("detailsText").has_value(); }))
        << "the press changed nothing";
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !window->viewHost().isAnimating(); }));
    auto after = spoken(window->viewHost().accessibilityTree());
    EXPECT_GT(after.size(), before.size());
    reading = testsupport::gtk::readOwnApplicationUntil(*reader, readsAll(after));
    EXPECT_TRUE(reading.satisfied) << (reading.tree ? reading.tree->outline() : "(no application)");
}

} // namespace
