// What a screen reader reads of the window and does in it: the accessible tree read over the
// session's accessibility bus (AT-SPI, through its registry) from a page shown in a real window.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glib-object.h>

#include "platform/gtk/AssistiveTechnology.h"
#include "platform/gtk/WindowHost.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/Toggle.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "testsupport/DBusStandIn.h"
#include "testsupport/MainLoop.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/gtk/AtspiReader.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/TestModel.h"

using namespace platform::ui;
using platform::gtk::KeyEvent;
using platform::gtk::WindowHost;
using platform::gtk::WindowOptions;
using testsupport::runMainLoopUntil;
using testsupport::gtk::AtspiNode;
using testsupport::gtk::AtspiReader;
using testsupport::gtk::doAtspiAction;
using testsupport::ui::Model;

namespace {

class PrivateDisplay : public testing::Environment {
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
};
const auto* privateDisplay = testing::AddGlobalTestEnvironment(new PrivateDisplay);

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
            Text("Today").accessibilityAddTraits("isHeader isSelected"),
            Text("Bought " + std::to_string(*bought)),
            Button("Buy",
                [bought, c] {
                    ++c->purchases;
                    bought.set(*bought + 1);
                })
                .accessibilityHint("Adds one to the basket"),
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
        reader = testsupport::gtk::connectAtspiReader();
        ASSERT_TRUE(reader) << "no accessibility bus in this session";
    }

    // The window's tree once it satisfies `check`.
    std::optional<AtspiNode> readUntil(const std::function<bool(const AtspiNode&)>& check)
    {
        auto reading = testsupport::gtk::readOwnApplicationUntil(*reader, check);
        if (!reading.satisfied) {
            ADD_FAILURE() << "the accessible tree never got there:\n"
                          << (reading.tree ? reading.tree->outline() : "(no application)");
            return std::nullopt;
        }
        return reading.tree;
    }

    std::shared_ptr<Counts> counts = std::make_shared<Counts>();
    std::unique_ptr<WindowHost> window;
    std::unique_ptr<AtspiReader> reader;
};

TEST_F(AccessibleWindow, AScreenReaderReadsThePageAndPressesItsButton)
{
    auto tree = readUntil([](const AtspiNode& app) { return app.find("button", "Buy"); });
    ASSERT_TRUE(tree);
    const AtspiNode* buy = tree->find("button", "Buy");
    ASSERT_TRUE(buy);
    EXPECT_NE(std::find(buy->actions.begin(), buy->actions.end(), "element.press"), buy->actions.end());
    EXPECT_EQ(buy->description, "Adds one to the basket");
    // Where the button shows: its element's frame in the window.
    auto frame = window->viewHost().accessibilityTree().find("Buy")->frame;
    EXPECT_NEAR(buy->x, frame.minX(), 1);
    EXPECT_NEAR(buy->y, frame.minY(), 1);
    EXPECT_NEAR(buy->width, frame.width(), 1);

    // Texts by their labels; hidden views nowhere.
    const AtspiNode* welcome = tree->find("label", "Welcome");
    ASSERT_TRUE(welcome) << tree->outline();
    EXPECT_TRUE(tree->find("label", "Bought 0"));
    // Traits: a header reads as a heading, a selected element as selected.
    const AtspiNode* today = tree->find("heading", "Today");
    ASSERT_TRUE(today) << tree->outline();
    EXPECT_TRUE(today->has(testsupport::gtk::atspiStateSelected));
    EXPECT_FALSE(welcome->has(testsupport::gtk::atspiStateSelected));
    std::string outline = tree->outline();
    EXPECT_EQ(outline.find("Not for reading"), std::string::npos) << outline;
    EXPECT_EQ(outline.find("Hidden button"), std::string::npos) << outline;

    // Values: the toggle's state, the slider's number, the field's text.
    const AtspiNode* wifi = tree->find("switch", "Wi-Fi");
    ASSERT_TRUE(wifi) << outline;
    EXPECT_FALSE(wifi->has(testsupport::gtk::atspiStateChecked));
    bool sliderFound = false;
    std::function<void(const AtspiNode&)> visit = [&](const AtspiNode& n) {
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
    const AtspiNode* field = tree->find("text box", "Name");
    ASSERT_TRUE(field) << outline;
    EXPECT_EQ(field->text, "Ada");

    // Pressing through the accessible action is a press of the button: the page reacts, and
    // the elements that stayed keep their accessible objects.
    EXPECT_TRUE(doAtspiAction(*reader, *buy, "element.press"));
    auto after = readUntil([](const AtspiNode& app) { return app.find("label", "Bought 1"); });
    ASSERT_TRUE(after);
    EXPECT_EQ(counts->purchases, 1);
    ASSERT_TRUE(after->find("label", "Welcome"));
    EXPECT_EQ(after->find("label", "Welcome")->path, welcome->path);

    // A toggle pressed turns on, and says so.
    EXPECT_TRUE(doAtspiAction(*reader, *wifi, "element.press"));
    EXPECT_TRUE(readUntil([](const AtspiNode& app) {
        const AtspiNode* w = app.find("switch", "Wi-Fi");
        return w && w->has(testsupport::gtk::atspiStateChecked);
    }));

    // An element's escape action.
    const AtspiNode* offer = tree->find("label", "Offer");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->actions, std::vector<std::string>{"element.escape"});
    EXPECT_TRUE(doAtspiAction(*reader, *offer, "element.escape"));
    EXPECT_EQ(counts->escapes, 1);
}

// A screen reader hears an element's label or nothing: never the name of a toolkit or program
// class standing behind it (the slider has no label here, and neither has the layer's own element).
TEST_F(AccessibleWindow, ElementsCarryTheirLabelOrNoNameNeverAClassName)
{
    const auto hasSlider = [](const AtspiNode& node) {
        std::function<bool(const AtspiNode&)> visit = [&](const AtspiNode& n) {
            if (n.role == "slider")
                return true;
            for (const auto& child : n.children)
                if (visit(child))
                    return true;
            return false;
        };
        return visit(node);
    };
    auto tree = readUntil([&](const AtspiNode& app) { return app.find("button", "Buy") && hasSlider(app); });
    ASSERT_TRUE(tree);
    std::vector<std::string> classNames;
    std::vector<std::string> sliderNames;
    std::function<void(const AtspiNode&)> visit = [&](const AtspiNode& n) {
        if (!n.name.empty() && g_type_from_name(n.name.c_str()) != 0)
            classNames.push_back(n.role + " \"" + n.name + "\"");
        if (n.role == "slider")
            sliderNames.push_back(n.name);
        for (const auto& child : n.children)
            visit(child);
    };
    visit(*tree);
    EXPECT_EQ(classNames, std::vector<std::string>{}) << tree->outline();
    EXPECT_EQ(sliderNames, std::vector<std::string>{""}) << tree->outline();
    EXPECT_TRUE(tree->find("switch", "Wi-Fi")) << tree->outline();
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
    ASSERT_TRUE(readUntil([](const AtspiNode& app) { return app.find("text box", "Name"); }));

    ASSERT_TRUE(window->viewHost().focus(ViewId("name")));
    auto focused = readUntil([](const AtspiNode& app) {
        const AtspiNode* field = app.find("text box", "Name");
        return field && field->has(testsupport::gtk::atspiStateFocused);
    });
    ASSERT_TRUE(focused);
    EXPECT_FALSE(focused->find("button", "Buy")->has(testsupport::gtk::atspiStateFocused));

    // GTK's focus on the element's widget keeps keys and typed text going to the window.
    testsupport::gtk::pressKey(*window, XK_F5);
    testsupport::gtk::pressKey(*window, XK_a);
    EXPECT_TRUE(runMainLoopUntil([&] {
        return std::find(keys.begin(), keys.end(), "F5") != keys.end()
            && (!texts.empty() || window->viewHost().accessibilityTree().find("Name")->value == "Adaa");
    }));
}

} // namespace

namespace {

// The window's accessible widgets: the layer's own and one for each element.
int accessibleWidgets(GtkWidget* widget)
{
    int count = 0;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if (std::string_view(G_OBJECT_TYPE_NAME(child)) == "VitraneAccessible")
            ++count;
        count += accessibleWidgets(child);
    }
    return count;
}

} // namespace

TEST(AccessibleLayerStart, ElementsAreMadeOnceTheFirstFrameIsShown)
{
    // A reader turns the session's accessibility on before the window is made.
    const auto reader = testsupport::gtk::connectAtspiReader();
    ASSERT_TRUE(reader) << "no accessibility bus in this session";
    auto counts = std::make_shared<Counts>();
    WindowOptions options;
    options.size = Size{480, 640};
    auto window = WindowHost::create(makeView<ShopPage>(counts), options);
    ASSERT_TRUE(window);
    auto* native = static_cast<GtkWidget*>(window->nativeWindow());
    std::optional<int> atFirstFrame;
    window->setFirstFrameHandler([&] { atFirstFrame = accessibleWidgets(native); });
    // The program's start goes on, main loop turns included, before the window shows. The loop
    // waits for its events rather than spinning: a spin of the main context's non-blocking turn
    // overruns the thread checker's event history.
    testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(atFirstFrame);
    // Nothing of the page's accessibility is made before the page shows (the layer alone); then
    // all of it.
    EXPECT_EQ(*atFirstFrame, 1);
    testsupport::runMainLoopUntil([&] { return accessibleWidgets(native) > 1; }, std::chrono::seconds(5));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
    EXPECT_GE(accessibleWidgets(native), 5);
}

namespace {

// The accessibility bus launcher's status object, as toolkits read it.
constexpr const char* statusPath = "/org/a11y/bus";
constexpr const char* statusInterface = "org.a11y.Status";
constexpr const char* launcherIntrospection = R"(<node>
  <interface name="org.a11y.Status">
    <property name="IsEnabled" type="b" access="readwrite"/>
    <property name="ScreenReaderEnabled" type="b" access="readwrite"/>
  </interface>
</node>)";

} // namespace

// The elements exist only while an assistive technology is present, as the launcher's status
// says: made when a screen reader or the toolkits' switch comes on, kept while either is on, let
// go of when both are off and when the launcher goes.
TEST(AccessibleLayerPresence, ElementsFollowTheAccessibilityBusStatus)
{
    testsupport::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    auto launcher = std::make_unique<testsupport::DBusStandIn>("org.a11y.Bus", launcherIntrospection);
    launcher->addObject(statusPath, statusInterface);
    launcher->setProperty(statusPath, statusInterface, "IsEnabled", g_variant_new_boolean(FALSE));
    launcher->setProperty(statusPath, statusInterface, "ScreenReaderEnabled", g_variant_new_boolean(FALSE));
    ASSERT_TRUE(launcher->start(bus.address()));

    WindowOptions options;
    options.size = Size{480, 640};
    options.assistiveTechnology = platform::gtk::AssistiveTechnology::onBus(bus.address());
    auto window = WindowHost::create(makeView<ShopPage>(std::make_shared<Counts>()), options);
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    auto* native = static_cast<GtkWidget*>(window->nativeWindow());
    // Well past the first read's time, nothing is made: the layer alone.
    testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_EQ(accessibleWidgets(native), 1);

    struct Step {
        const char* flag;
        bool on;
        bool made;
    };
    const Step steps[] = {
        {"ScreenReaderEnabled", true, true},
        {"IsEnabled", true, true},
        {"ScreenReaderEnabled", false, true},
        {"IsEnabled", false, false},
        {"IsEnabled", true, true},
    };
    for (const Step& step : steps) {
        launcher->setProperty(statusPath, statusInterface, step.flag, g_variant_new_boolean(step.on));
        launcher->emitSignal(statusPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
            g_variant_new_parsed("(%s, {%s: <%b>}, @as [])", statusInterface, step.flag, gboolean(step.on)));
        EXPECT_TRUE(runMainLoopUntil(
            [&] { return step.made ? accessibleWidgets(native) >= 5 : accessibleWidgets(native) == 1; },
            std::chrono::seconds(5)))
            << step.flag << " " << step.on << ": " << accessibleWidgets(native) << " widgets";
    }
    launcher.reset();
    EXPECT_TRUE(runMainLoopUntil([&] { return accessibleWidgets(native) == 1; }, std::chrono::seconds(5)))
        << "the launcher went: " << accessibleWidgets(native) << " widgets";
}

namespace {

struct Caption : Component {
    explicit Caption(std::shared_ptr<Model<std::string>> m)
        : model(std::move(m))
    {
    }
    std::shared_ptr<Model<std::string>> model;
    View body(BodyContext& context) const override
    {
        context.dependOn(model->value);
        return Text(*model->value);
    }
};

} // namespace

// While views move frame after frame the tree is read less often, never not at all: beside a
// spinner that turns for ever a changed text is still read; once the window rests, at once.
TEST(AccessibleLayerPace, ATextChangedBesideASpinnerTurningForEverIsRead)
{
    auto caption = std::make_shared<Model<std::string>>(std::string("Before"));
    Model<bool> turning(true);
    WindowOptions options;
    options.size = Size{320, 240};
    auto window = WindowHost::create(VStack({ProgressView(turning.binding()), makeView<Caption>(caption)}), options);
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    auto reader = testsupport::gtk::connectAtspiReader();
    ASSERT_TRUE(reader) << "no accessibility bus in this session";
    const auto heard = [&](const std::string& text, std::chrono::milliseconds within) {
        return testsupport::gtk::readOwnApplicationUntil(
            *reader, [&](const AtspiNode& app) { return app.find("label", text) != nullptr; }, within)
            .satisfied;
    };
    ASSERT_TRUE(heard("Before", std::chrono::seconds(20)));

    caption->value.set("While turning");
    EXPECT_TRUE(heard("While turning", std::chrono::seconds(5)));
    EXPECT_TRUE(window->viewHost().isAnimating());

    turning.value.set(false);
    caption->value.set("At rest");
    EXPECT_TRUE(heard("At rest", std::chrono::seconds(5)));
    window->close();
    testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
}
