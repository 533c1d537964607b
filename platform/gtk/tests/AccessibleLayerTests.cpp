// What a screen reader reads of the window and does in it: the accessible tree read over the
// session's accessibility bus (AT-SPI, through its registry) from a page shown in a real window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <X11/keysym.h>

#include <future>
#include <memory>
#include <string>

#include "platform/gtk/WindowHost.h"
#include "platform/gtk/tests/AtspiReader.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/Toggle.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowTestSupport.h"

using namespace platform::ui;
using platform::gtk::KeyEvent;
using platform::gtk::WindowHost;
using platform::gtk::WindowOptions;
using testsupport::runMainLoopUntil;

namespace {

class PrivateDisplay : public testing::Environment {
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
};
const auto* privateDisplay = testing::AddGlobalTestEnvironment(new PrivateDisplay);

// The reader's calls block until the window answers, and the window answers on this thread's
// main loop: they run on a thread of their own while the loop turns.
template <typename F> auto offMainThread(F work)
{
    auto result = std::async(std::launch::async, std::move(work));
    runMainLoopUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::seconds(60));
    return result.get();
}

struct Counts {
    int purchases = 0;
    int escapes = 0;
};

struct ShopPage : Component {
    explicit ShopPage(std::shared_ptr<Counts> c)
        : counts(std::move(c))
    {
    }
    std::shared_ptr<Counts> counts;
    View body(BodyContext& context) const override
    {
        auto bought = context.state<int>(0);
        auto wifi = context.state<bool>(false);
        auto volume = context.state<double>(0.25);
        auto name = context.state<std::string>("Ada");
        auto c = counts;
        return VStack({
            Text("Welcome"),
            Text("Bought " + std::to_string(*bought)),
            Button("Buy",
                [bought, c] {
                    ++c->purchases;
                    bought.set(*bought + 1);
                }),
            Text("Not for reading").accessibilityHidden(true),
            Button("Hidden button", [] {}).hidden(),
            Toggle("Wi-Fi", wifi.binding()),
            Slider(volume.binding(), 0, 1),
            TextField("Name", name.binding()).id("name"),
            Text("Offer").accessibilityAction(AccessibilityActionKind::escape, [c] { ++c->escapes; }),
        });
    }
};

class AccessibleWindow : public testing::Test {
protected:
    void SetUp() override
    {
        WindowOptions options;
        options.size = Size{480, 640};
        window = WindowHost::create(makeView<ShopPage>(counts), options);
        ASSERT_TRUE(window);
        ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
        reader = offMainThread([] { return atspi::Reader::connect(); });
        ASSERT_TRUE(reader) << "no accessibility bus in this session";
    }

    // Reads the window's tree until it satisfies `check` (the layer follows the views shortly
    // after they change).
    std::optional<atspi::Node> readUntil(const std::function<bool(const atspi::Node&)>& check)
    {
        std::optional<atspi::Node> last;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            last = offMainThread([this] { return reader->application(getpid()); });
            if (last && check(*last)) {
                return last;
            }
            runMainLoopUntil([] { return false; }, std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the accessible tree never got there:\n" << (last ? last->outline() : "(no application)");
        return std::nullopt;
    }

    std::shared_ptr<Counts> counts = std::make_shared<Counts>();
    std::unique_ptr<WindowHost> window;
    std::unique_ptr<atspi::Reader> reader;
};

TEST_F(AccessibleWindow, AScreenReaderReadsThePageAndPressesItsButton)
{
    auto tree = readUntil([](const atspi::Node& app) { return app.find("button", "Buy"); });
    ASSERT_TRUE(tree);
    const atspi::Node* buy = tree->find("button", "Buy");
    ASSERT_TRUE(buy);
    EXPECT_NE(std::find(buy->actions.begin(), buy->actions.end(), "element.press"), buy->actions.end());
    // Where the button shows: its element's frame in the window.
    auto frame = window->viewHost().accessibilityTree().find("Buy")->frame;
    EXPECT_NEAR(buy->x, frame.minX(), 1);
    EXPECT_NEAR(buy->y, frame.minY(), 1);
    EXPECT_NEAR(buy->width, frame.width(), 1);

    // Texts by their labels; hidden views nowhere.
    const atspi::Node* welcome = tree->find("label", "Welcome");
    ASSERT_TRUE(welcome) << tree->outline();
    EXPECT_TRUE(tree->find("label", "Bought 0"));
    std::string outline = tree->outline();
    EXPECT_EQ(outline.find("Not for reading"), std::string::npos) << outline;
    EXPECT_EQ(outline.find("Hidden button"), std::string::npos) << outline;

    // Values: the toggle's state, the slider's number, the field's text.
    const atspi::Node* wifi = tree->find("switch", "Wi-Fi");
    ASSERT_TRUE(wifi) << outline;
    EXPECT_FALSE(wifi->has(atspi::stateChecked));
    bool sliderFound = false;
    std::function<void(const atspi::Node&)> visit = [&](const atspi::Node& n) {
        if (n.role == "slider") {
            sliderFound = true;
            EXPECT_EQ(n.value, 0.25);
        }
        for (const auto& c : n.children) {
            visit(c);
        }
    };
    visit(*tree);
    EXPECT_TRUE(sliderFound) << outline;
    const atspi::Node* field = tree->find("text box", "Name");
    ASSERT_TRUE(field) << outline;
    EXPECT_EQ(field->text, "Ada");

    // Pressing through the accessible action is a press of the button: the page reacts, and
    // the elements that stayed keep their accessible objects.
    EXPECT_TRUE(offMainThread([&] { return reader->doAction(*buy, "element.press"); }));
    auto after = readUntil([](const atspi::Node& app) { return app.find("label", "Bought 1"); });
    ASSERT_TRUE(after);
    EXPECT_EQ(counts->purchases, 1);
    ASSERT_TRUE(after->find("label", "Welcome"));
    EXPECT_EQ(after->find("label", "Welcome")->path, welcome->path);

    // A toggle pressed turns on, and says so.
    EXPECT_TRUE(offMainThread([&] { return reader->doAction(*wifi, "element.press"); }));
    EXPECT_TRUE(readUntil([](const atspi::Node& app) {
        const atspi::Node* w = app.find("switch", "Wi-Fi");
        return w && w->has(atspi::stateChecked);
    }));

    // An element's escape action.
    const atspi::Node* offer = tree->find("label", "Offer");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->actions, std::vector<std::string>{"element.escape"});
    EXPECT_TRUE(offMainThread([&] { return reader->doAction(*offer, "element.escape"); }));
    EXPECT_EQ(counts->escapes, 1);
}

TEST_F(AccessibleWindow, TheFocusedFieldIsTheFocusedElementAndKeysStillReachTheWindow)
{
    std::vector<std::string> keys, texts;
    window->setKeyHandler([&](const KeyEvent& key) {
        if (key.pressed) {
            keys.push_back(key.name);
        }
        return false;
    });
    window->setTextHandler([&](const std::string& text) { texts.push_back(text); });
    ASSERT_TRUE(readUntil([](const atspi::Node& app) { return app.find("text box", "Name"); }));

    ASSERT_TRUE(window->viewHost().focus(ViewId("name")));
    auto focused = readUntil([](const atspi::Node& app) {
        const atspi::Node* field = app.find("text box", "Name");
        return field && field->has(atspi::stateFocused);
    });
    ASSERT_TRUE(focused);
    EXPECT_FALSE(focused->find("button", "Buy")->has(atspi::stateFocused));

    // GTK's focus on the element's widget keeps keys and typed text going to the window.
    testsupport::gtk::pressKey(*window, XK_F5);
    testsupport::gtk::pressKey(*window, XK_a);
    EXPECT_TRUE(runMainLoopUntil([&] {
        return std::find(keys.begin(), keys.end(), "F5") != keys.end()
            && (!texts.empty() || window->viewHost().accessibilityTree().find("Name")->value == "Adaa");
    }));
}

} // namespace
