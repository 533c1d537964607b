#include <gtest/gtest.h>

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/MainQueueTask.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/NativeWidget.h"
#include "platform/gtk/Textures.h"
#include "platform/gtk/WindowHost.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ContextMenu.h"
#include "platform/ui/controls/Help.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextSelection.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/render/Painter.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "platform/ui/runtime/Transaction.h"
#include "testsupport/MainLoop.h"
#include "testsupport/gtk/WindowSizeHints.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/TestModel.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using platform::gtk::GObjectPtr;
using platform::gtk::WindowHost;
using platform::gtk::WindowOptions;
using testsupport::runMainLoopUntil;
using testsupport::ui::Model;
using testsupport::ui::sameColor;

namespace {

WindowOptions sized(double width, double height)
{
    WindowOptions options;
    options.size = Size{width, height};
    return options;
}

// What reaches the window's own handlers: "+Name"/"-Name" per key, typed text joined.
struct WindowInput {
    std::vector<std::string> keys;
    std::string text;

    explicit WindowInput(WindowHost& window)
    {
        window.setKeyHandler([this](const platform::gtk::KeyEvent& e) {
            keys.push_back((e.pressed ? "+" : "-") + e.name);
            return false;
        });
        window.setTextHandler([this](const std::string& t) { text += t; });
    }
};

// A display of their own: clicks, keys and idle frames must not meet other tests' windows.
class PrivateDisplay : public testing::Environment {
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
};
const auto* privateDisplay = testing::AddGlobalTestEnvironment(new PrivateDisplay);

// Native content shown as a plain coloured widget; it tells the window it covers its widget when
// made so (an opaque picture filling it does).
class ColourWidget : public platform::gtk::NativeWidgetContent {
public:
    explicit ColourWidget(Color color, bool covers = false)
        : color_(color)
        , covers_(covers)
    {
    }
    std::string description() const override { return "colour"; }
    void paintStandIn(void*, const Rect&) const override { }
    GtkWidget* widget() override
    {
        if (!picture_) {
            picture_ = makePicture(color_);
        }
        return picture_.get();
    }
    bool takesInput() const override { return false; }
    bool coversWidget() const override { return covers_; }

private:
    static GObjectPtr<GtkWidget> makePicture(Color color)
    {
        int w = 4, h = 4;
        std::vector<guint8> pixels(static_cast<std::size_t>(w * h * 4));
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<guint8>(color.r * 255);
            pixels[i + 1] = static_cast<guint8>(color.g * 255);
            pixels[i + 2] = static_cast<guint8>(color.b * 255);
            pixels[i + 3] = 255;
        }
        GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
        auto texture = GObjectPtr<GdkTexture>::adopt(gdk_memory_texture_new(w, h, GDK_MEMORY_R8G8B8A8, bytes, 16));
        g_bytes_unref(bytes);
        auto picture = GObjectPtr<GtkWidget>::adopt(gtk_picture_new_for_paintable(GDK_PAINTABLE(texture.get())));
        gtk_picture_set_content_fit(GTK_PICTURE(picture.get()), GTK_CONTENT_FIT_FILL);
        return picture;
    }

    Color color_;
    bool covers_;
    GObjectPtr<GtkWidget> picture_;
};

// Where a widget is in its window, in points.
std::optional<Rect> boundsInWindow(GtkWidget* widget)
{
    GtkWidget* root = GTK_WIDGET(gtk_widget_get_root(widget));
    graphene_rect_t bounds;
    if (!root || !gtk_widget_get_mapped(widget) || !gtk_widget_compute_bounds(widget, root, &bounds)) {
        return std::nullopt;
    }
    return Rect{bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height};
}

Point centre(const Rect& r)
{
    return {r.midX(), r.midY()};
}

// Opens the context menu of the view `target` with a right click and clicks its item `item`.
void chooseFromContextMenu(WindowHost& window, const ViewId& target, const ViewId& item)
{
    testsupport::gtk::rightClick(window, centre(*window.viewHost().frame(target)));
    ASSERT_TRUE(runMainLoopUntil([&] { return window.viewHost().frame(item).has_value(); }));
    // The menu takes clicks once it has settled on screen.
    runMainLoopUntil([] { return false; }, std::chrono::milliseconds(500));
    testsupport::gtk::click(window, centre(*window.viewHost().frame(item)));
}

} // namespace

TEST(WindowHost, ShowsAPageOfShapesAndAClickRunsTheActionOfTheShapeUnderIt)
{
    std::string tapped;
    auto shape = [&](Shape s, Color c, const std::string& name) {
        return View(ShapeView(s).fill(c)).frame(120, 120).id(name).onTapGesture([&tapped, name] { tapped = name; });
    };
    View page = HStack(VerticalAlignment::center, 40,
        {shape(Shape::circle(), Color::red(), "red"), shape(Shape::rectangle(), Color::green(), "green"),
            shape(Shape::capsule(), Color::blue(), "blue")})
                    .frame(600, 300)
                    .background(Color::white());
    auto window = WindowHost::create(page, sized(600, 300));
    ASSERT_TRUE(window) << "no display";
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
    EXPECT_EQ(window->size(), (Size{600, 300}));

    Bitmap shot = window->screenshot();
    ASSERT_EQ(shot.width(), 600 * static_cast<int>(window->scale()));
    const std::pair<const char*, Color> expected[]
        = {{"red", Color::red()}, {"green", Color::green()}, {"blue", Color::blue()}};
    for (const auto& [name, color] : expected) {
        auto frame = window->viewHost().frame(name);
        ASSERT_TRUE(frame) << name;
        EXPECT_TRUE(sameColor(shot.pixel(static_cast<int>(frame->midX()), static_cast<int>(frame->midY())), color))
            << name;
    }
    EXPECT_TRUE(sameColor(shot.pixel(10, 10), Color::white()));

    testsupport::gtk::click(*window, centre(*window->viewHost().frame("green")));
    EXPECT_TRUE(runMainLoopUntil([&] { return !tapped.empty(); })) << "the click never arrived";
    EXPECT_EQ(tapped, "green");
    // Between the shapes nothing is hit.
    tapped.clear();
    auto red = *window->viewHost().frame("red");
    testsupport::gtk::click(*window, {red.maxX() + 20, red.midY()});
    testsupport::gtk::click(*window, centre(*window->viewHost().frame("blue")));
    EXPECT_TRUE(runMainLoopUntil([&] { return !tapped.empty(); }));
    EXPECT_EQ(tapped, "blue");
}

TEST(WindowHost, ARightClickOpensAContextMenuAndHelpTextsAreTheTooltipsAtTheirViews)
{
    std::string chosen;
    View page = VStack(HorizontalAlignment::center, 40,
        {contextMenu(View(ShapeView(Shape::rectangle()).fill(Color::green())).frame(160, 60).id("row"),
             {Button("Delete", [&chosen] { chosen = "delete"; }).id("delete")}),
            help(View(ShapeView(Shape::circle()).fill(Color::blue())).frame(60, 60).id("button"), "Remove Preview")})
                    .frame(400, 300)
                    .background(Color::white());
    auto window = WindowHost::create(page, sized(400, 300));
    ASSERT_TRUE(window) << "no display";
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));

    const Rect button = *window->viewHost().frame("button");
    EXPECT_EQ(window->tooltipAt(centre(button)), "Remove Preview");
    EXPECT_EQ(window->tooltipAt({5, 5}), std::nullopt);

    // A primary click opens nothing; a right click opens the menu, whose item runs.
    testsupport::gtk::click(*window, centre(*window->viewHost().frame("row")));
    runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(window->viewHost().frame("delete"));
    chooseFromContextMenu(*window, "row", "delete");
    EXPECT_TRUE(runMainLoopUntil([&] { return !chosen.empty(); })) << "the item never ran";
    EXPECT_EQ(chosen, "delete");
}

namespace {
// The text on the display's clipboard, read back through GDK; none when it holds no text.
std::optional<std::string> clipboardText()
{
    struct Read {
        bool done = false;
        std::optional<std::string> text;
    } read;
    gdk_clipboard_read_text_async(
        gdk_display_get_clipboard(gdk_display_get_default()), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* read = static_cast<Read*>(data);
            if (char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr)) {
                read->text = text;
                g_free(text);
            }
            read->done = true;
        },
        &read);
    // The read finishes on the main loop; wait for it whatever happens so `read` outlives it.
    while (!read.done) {
        g_main_context_iteration(nullptr, TRUE);
    }
    return read.text;
}
} // namespace

TEST(WindowHost, ASelectableTextsCopyItemAndCtrlCPutItOnTheDisplaysClipboard)
{
    View page = VStack(HorizontalAlignment::center, 40,
        {textSelection(Text("Version 2.4 (318)").frame(260, 40).id("version"), true),
            Text("Plain").frame(260, 40).id("plain")})
                    .frame(400, 300)
                    .background(Color::white());
    auto window = WindowHost::create(page, sized(400, 300));
    ASSERT_TRUE(window) << "no display";
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
    gdk_clipboard_set_text(gdk_display_get_clipboard(gdk_display_get_default()), "before");

    // A right click on a plain text offers nothing.
    testsupport::gtk::rightClick(*window, centre(*window->viewHost().frame("plain")));
    runMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(window->viewHost().frame("copy"));

    // Right click → Copy.
    chooseFromContextMenu(*window, "version", "copy");
    EXPECT_TRUE(runMainLoopUntil([&] { return clipboardText() == "Version 2.4 (318)"; }))
        << clipboardText().value_or("");

    // A click selects the text, Ctrl+C copies it.
    runMainLoopUntil([&] { return !window->viewHost().frame("copy").has_value(); });
    gdk_clipboard_set_text(gdk_display_get_clipboard(gdk_display_get_default()), "before");
    testsupport::gtk::click(*window, centre(*window->viewHost().frame("version")));
    ASSERT_TRUE(runMainLoopUntil([&] { return window->viewHost().focusedFrame().has_value(); }));
    ASSERT_TRUE(testsupport::gtk::sendKey(XK_Control_L, true));
    ASSERT_TRUE(testsupport::gtk::sendKey(XK_c, true));
    ASSERT_TRUE(testsupport::gtk::sendKey(XK_c, false));
    ASSERT_TRUE(testsupport::gtk::sendKey(XK_Control_L, false));
    EXPECT_TRUE(runMainLoopUntil([&] { return clipboardText() == "Version 2.4 (318)"; }))
        << clipboardText().value_or("");
}

namespace {
struct Counter : Component {
    explicit Counter(std::shared_ptr<std::function<void()>> b)
        : bump(std::move(b))
    {
    }
    std::shared_ptr<std::function<void()>> bump;
    View body(BodyContext& context) const override
    {
        auto count = context.state<int>(0);
        *bump = [count] { count.set(*count + 1); };
        return View(*count % 2 ? Color::black() : Color::white());
    }
};
} // namespace

namespace {

Window xidOf(const WindowHost& window)
{
    return gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(window.nativeWindow())));
}

} // namespace

// A window shown without activating is told that it is mapped before the X server has it mapped
// and before its first frame; a window the handler raises then lies in front of it from the start,
// and the keyboard focus stays where it was.
TEST(WindowHost, AWindowShownWithoutActivatingIsToldItIsMappedBeforeTheServerShowsIt)
{
    auto front = WindowHost::create(View(Color::red()), sized(300, 200));
    ASSERT_TRUE(front);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*front));
    Display* xdisplay = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    Window focused = None;
    int revert = 0;
    XGetInputFocus(xdisplay, &focused, &revert);

    auto behind = WindowHost::create(View(Color::blue()), sized(200, 100));
    ASSERT_TRUE(behind);
    int told = 0;
    std::uint64_t framesWhenTold = 1;
    int mapStateWhenTold = IsViewable;
    behind->setMappedHandler([&] {
        ++told;
        framesWhenTold = behind->framesDrawn();
        XWindowAttributes attributes;
        if (XGetWindowAttributes(xdisplay, xidOf(*behind), &attributes))
            mapStateWhenTold = attributes.map_state;
        XRaiseWindow(xdisplay, xidOf(*front));
    });
    behind->showWithoutActivating();
    ASSERT_TRUE(runMainLoopUntil([&] { return behind->framesDrawn() > 0; }));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(framesWhenTold, 0u);
    EXPECT_EQ(mapStateWhenTold, IsUnmapped);

    XWindowAttributes shown;
    ASSERT_TRUE(XGetWindowAttributes(xdisplay, xidOf(*behind), &shown));
    EXPECT_EQ(shown.map_state, IsViewable);
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(xdisplay, DefaultRootWindow(xdisplay), &root, &parent, &children, &count));
    const std::vector<Window> order(children, children + count);
    XFree(children);
    const auto place = [&](Window window) { return std::find(order.begin(), order.end(), window) - order.begin(); };
    EXPECT_GT(place(xidOf(*front)), place(xidOf(*behind))) << "the raised window lies in front";
    Window focusedAfter = None;
    XGetInputFocus(xdisplay, &focusedAfter, &revert);
    EXPECT_EQ(focusedAfter, focused);
    behind->close();
    front->close();
}

TEST(WindowHost, DrawsNothingWhileNothingChangesAndOneFrameAfterAChange)
{
    auto bump = std::make_shared<std::function<void()>>();
    auto window = WindowHost::create(makeView<Counter>(bump), sized(300, 200));
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));

    std::uint64_t frames = window->framesDrawn(), paints = window->contentPaints();
    runMainLoopUntil([] { return false; }, std::chrono::seconds(2));
    EXPECT_EQ(window->framesDrawn(), frames) << "frames drawn while idle";
    EXPECT_EQ(window->contentPaints(), paints);

    (*bump)();
    EXPECT_TRUE(runMainLoopUntil([&] { return window->contentPaints() > paints; }));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
    EXPECT_EQ(window->contentPaints(), paints + 1);
    EXPECT_TRUE(sameColor(window->screenshot().pixel(150, 100), Color::black()));
}

// The window keeps its drawing: a change paints only where it shows, a scroll only the strip it
// uncovers, a frame with no change nothing; what shows is what a whole painting gives.
TEST(WindowHost, PaintsOnlyWhatChangedAndAScrollOnlyTheStripItUncovers)
{
    const auto page = [](int lit) {
        std::vector<View> rows;
        for (int i = 0; i < 40; ++i) {
            rows.push_back(HStack(VerticalAlignment::center, 0,
                {Text("Row " + std::to_string(i)), Spacer(),
                    View(i == lit ? Color::red() : Color::blue()).frame(60, 20)})
                               .padding(10)
                               .background(View(i % 2 ? Color::white() : Color::gray(0.9))));
        }
        return ScrollView(VStack(HorizontalAlignment::center, 0, rows)).id("scroll");
    };
    auto window = WindowHost::create(page(-1), sized(300, 200));
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
    const double pixelsPerPoint = window->scale() * window->scale();
    const auto paintedBy = [&](const std::function<void()>& change) {
        const std::uint64_t before = window->pixelsPainted();
        change();
        EXPECT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
        return static_cast<double>(window->pixelsPainted() - before) / pixelsPerPoint;
    };
    const auto showsWhatIsAsked = [&] {
        const Bitmap shot = window->screenshot();
        const Bitmap asked
            = Painter::paint(window->viewHost().displayList(), window->size(), window->scale(), Color::white());
        for (int y = 0; y < shot.height(); y += 7) {
            for (int x = 0; x < shot.width(); x += 5) {
                if (!sameColor(shot.pixel(x, y), asked.pixel(x, y), 0.01)) {
                    return ::testing::AssertionFailure() << "at (" << x << ", " << y << ")";
                }
            }
        }
        return ::testing::AssertionSuccess();
    };

    // One button lights: its 60 x 20 points (and a pixel of smoothing around) are painted.
    double painted = paintedBy([&] { window->viewHost().setRoot(page(1)); });
    EXPECT_GE(painted, 60 * 20);
    EXPECT_LE(painted, 64 * 24);
    EXPECT_TRUE(showsWhatIsAsked());

    // The same page again: nothing is painted.
    const std::uint64_t paints = window->contentPaints();
    EXPECT_EQ(paintedBy([&] { window->viewHost().setRoot(page(1)); }), 0);
    EXPECT_EQ(window->contentPaints(), paints);

    // Scrolls of N points paint about N points' height across the window, not all of it.
    double offset = 0;
    for (double step : {15.0, 4.0, -9.0}) {
        SCOPED_TRACE(step);
        offset += step;
        painted = paintedBy([&] { window->viewHost().setContentOffset("scroll", {0, offset}); });
        EXPECT_GE(painted, std::abs(step) * 300);
        // The strip, and the rows whose neighbours came or went at the viewport's edges.
        EXPECT_LE(painted, (std::abs(step) + 2 * 40) * 300);
        EXPECT_TRUE(showsWhatIsAsked());
    }
    window->close();
}

// Work whose idle turn comes while a window is on its way to its first frame (the main loop
// idles while the display server maps it) waits for that frame.
TEST(WindowHost, IdleWorkQueuedWhileTheWindowShowsRunsAfterItsFirstFrame)
{
    auto window = WindowHost::create(View(Color::white()), sized(300, 200));
    ASSERT_TRUE(window);
    bool drawn = false;
    std::optional<bool> drawnWhenIdle;
    window->setFirstFrameHandler([&] { drawn = true; });
    // Queued just before, as the program's start queues reading the package's other locales.
    platform::runOnMainWhenIdle([&] { drawnWhenIdle = drawn; });
    window->present();
    ASSERT_TRUE(runMainLoopUntil([&] { return drawnWhenIdle.has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(*drawnWhenIdle);
}

namespace {

// The window's pixel at `point` as the X server holds it, once it has taken every request the
// toolkit sent so far (the image is read on the toolkit's own connection).
Color serverPixel(const WindowHost& window, Point point)
{
    Display* xdisplay = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XImage* image = XGetImage(
        xdisplay, xidOf(window), static_cast<int>(point.x), static_cast<int>(point.y), 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return Color(0, 0, 0, 0);
    const unsigned long value = XGetPixel(image, 0, 0);
    const auto channel = [value](unsigned long mask) {
        const int shift = __builtin_ctzl(mask);
        return static_cast<double>((value & mask) >> shift) / static_cast<double>(mask >> shift);
    };
    const Color colour(channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask), 1);
    XDestroyImage(image);
    return colour;
}

} // namespace

// The first-frame handler comes with the first frame that holds the drawn content: a window shown
// with its content at opacity 0 (a fade's start) draws frames without it, which do not count. What
// the X server shows of the window when the handler runs is the content.
TEST(WindowHost, TheFirstFrameHandlerComesWithTheFirstFrameThatHoldsTheContent)
{
    const struct {
        const char* name;
        double shownAt;
    } cases[] = {{"shown at full opacity", 1}, {"shown at opacity 0, raised after its first frame", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = WindowHost::create(View(Color::red()), sized(300, 200));
        ASSERT_TRUE(window);
        window->setContentOpacity(c.shownAt);
        std::optional<Color> atHandler;
        double opacityAtHandler = -1;
        std::uint64_t framesAtHandler = 0;
        window->setFirstFrameHandler([&] {
            atHandler = serverPixel(*window, {150, 100});
            opacityAtHandler = window->contentOpacity();
            framesAtHandler = window->framesDrawn();
        });
        ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
        if (c.shownAt == 0) {
            // The window's first frame came without the content.
            EXPECT_FALSE(atHandler);
            window->setContentOpacity(1);
        }
        ASSERT_TRUE(runMainLoopUntil([&] { return atHandler.has_value(); }, std::chrono::seconds(10)));
        EXPECT_TRUE(sameColor(*atHandler, Color::red(), 0.03))
            << atHandler->r << ", " << atHandler->g << ", " << atHandler->b;
        EXPECT_EQ(opacityAtHandler, 1);
        EXPECT_GE(framesAtHandler, c.shownAt == 0 ? 2u : 1u);
        window->close();
    }
}

TEST(WindowHost, PlacesNativeWidgetsAtTheirFramesClippedAndFollowingScrolling)
{
    auto native = std::make_shared<ColourWidget>(Color::blue());
    View page = VStack(HorizontalAlignment::center, 0,
        {View(Color::white()).frame(400, 100),
            ScrollView(
                VStack(HorizontalAlignment::center, 0,
                    {View(Color::white()).frame(400, 150), NativeHost(native).frame(200, 100).offset(50, 0).id("video"),
                        View(Color::white()).frame(400, 600)}))
                .frame(400, 200)
                .id("scroll"),
            View(Color::red()).frame(400, 100)});
    auto window = WindowHost::create(page, sized(400, 400));
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));

    // Below the fold of the scroll view (which ends at y 300): only the top half shows.
    GtkWidget* widget = native->widget();
    EXPECT_EQ(boundsInWindow(widget), (Rect{150, 250, 200, 100}));
    Bitmap shot = window->screenshot();
    EXPECT_TRUE(sameColor(shot.pixel(250, 275), Color::blue()));
    EXPECT_TRUE(sameColor(shot.pixel(250, 325), Color::red())) << "the widget shows outside its scroll view";
    EXPECT_TRUE(sameColor(shot.pixel(100, 275), Color::white()));

    window->viewHost().setContentOffset("scroll", {0, 100});
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
    EXPECT_EQ(boundsInWindow(widget), (Rect{150, 150, 200, 100}));
    shot = window->screenshot();
    EXPECT_TRUE(sameColor(shot.pixel(250, 200), Color::blue()));
    EXPECT_TRUE(sameColor(shot.pixel(250, 270), Color::white()));

    // Scrolled out of sight, the widget leaves the window; back in, it returns.
    window->viewHost().setContentOffset("scroll", {0, 500});
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
    EXPECT_EQ(gtk_widget_get_root(widget), nullptr);
    window->viewHost().setContentOffset("scroll", {0, 0});
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
    EXPECT_EQ(boundsInWindow(widget), (Rect{150, 250, 200, 100}));

    // A video takes no input: a click on it reaches the views under it.
    window->viewHost().setRoot(ZStack({View(Color::white()).onTapGesture([] {}), NativeHost(native).frame(100, 100)}));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
    EXPECT_EQ(gtk_widget_pick(GTK_WIDGET(window->nativeWindow()), 200, 200, GTK_PICK_DEFAULT),
        gtk_widget_get_parent(GTK_WIDGET(gtk_widget_get_parent(widget))));
}

// Native content that paints all of the window opaque (a full-screen video) hides the views: they
// are left out of its frames and not painted while hidden, and show as they are now once it goes.
// Content not known to be opaque, over part of the window, or translucent leaves them drawn.
TEST(WindowHost, NativeContentOverTheWholeWindowLeavesTheViewsOutOfItsFrames)
{
    const Color blue = Color::blue(), green = Color::green();
    const Color halfBlueOverGreen((blue.r + green.r) / 2, (blue.g + green.g) / 2, (blue.b + green.b) / 2);
    const struct {
        const char* name;
        bool covers;
        Size frame;
        double opacity;
        bool viewsLeftOut;
        Color centre; // over the views' green
    } cases[] = {
        {"opaque over the whole window", true, {300, 200}, 1, true, blue},
        {"not known to be opaque", false, {300, 200}, 1, false, blue},
        {"over part of the window", true, {300, 150}, 1, false, blue},
        {"translucent", true, {300, 200}, 0.5, false, halfBlueOverGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto native = std::make_shared<ColourWidget>(blue, c.covers);
        const auto page = [&](Color under) {
            return ZStack({View(under), NativeHost(native).frame(c.frame.width, c.frame.height).opacity(c.opacity)});
        };
        auto window = WindowHost::create(page(Color::red()), sized(300, 200));
        ASSERT_TRUE(window);
        ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
        ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));

        const std::uint64_t frames = window->framesDrawn(), paints = window->contentPaints();
        window->viewHost().setRoot(page(Color::green()));
        ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
        EXPECT_GT(window->framesDrawn(), frames);
        EXPECT_EQ(window->contentPaints() == paints, c.viewsLeftOut);
        Bitmap shot = window->screenshot();
        EXPECT_TRUE(sameColor(shot.pixel(150, 100), c.centre, 0.03));
        EXPECT_TRUE(sameColor(shot.pixel(150, 10), c.frame.height < 200 ? green : c.centre, 0.03));

        window->viewHost().setRoot(View(green));
        ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
        EXPECT_TRUE(sameColor(window->screenshot().pixel(150, 100), green));
        window->close();
    }
}

TEST(WindowHost, KioskOptionsHideTheCursorStayAboveAndRefuseTheWindowManagersClose)
{
    WindowOptions options; // full screen
    options.hideCursor = true;
    options.keepAbove = true;
    options.refuseClose = true;
    auto window = WindowHost::create(View(Color::white()), options);
    ASSERT_TRUE(window);
    int requests = 0;
    window->setCloseRequestHandler([&] { ++requests; });

    // Listen where a window manager would for the request to stay above.
    Display* observer = XOpenDisplay(nullptr);
    ASSERT_NE(observer, nullptr);
    XSelectInput(observer, DefaultRootWindow(observer), SubstructureNotifyMask);
    XSync(observer, False);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));

    auto* gtkWindow = GTK_WINDOW(window->nativeWindow());
    Window xid = gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(gtkWindow)));
    Atom state = XInternAtom(observer, "_NET_WM_STATE", False);
    Atom above = XInternAtom(observer, "_NET_WM_STATE_ABOVE", False);
    bool askedAbove = runMainLoopUntil([&] {
        while (XPending(observer)) {
            XEvent event;
            XNextEvent(observer, &event);
            if (event.type == ClientMessage && event.xclient.window == xid && event.xclient.message_type == state
                && event.xclient.data.l[0] == 1 && static_cast<Atom>(event.xclient.data.l[1]) == above) {
                return true;
            }
        }
        return false;
    });
    XCloseDisplay(observer);
    EXPECT_TRUE(askedAbove);

    EXPECT_EQ(window->size(), (Size{1920, 1080})) << "not full screen on the test display";
    GdkCursor* cursor = gtk_widget_get_cursor(GTK_WIDGET(gtkWindow));
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(gdk_cursor_get_name(cursor), "none");

    gtk_window_close(gtkWindow); // what the window manager's close button does
    EXPECT_TRUE(window->isOpen());
    EXPECT_EQ(requests, 1);
    window->close();
    EXPECT_FALSE(window->isOpen());

    auto plain = WindowHost::create(View(Color::white()), sized(100, 100));
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*plain));
    gtk_window_close(GTK_WINDOW(plain->nativeWindow()));
    EXPECT_FALSE(plain->isOpen());
}

TEST(WindowHost, WheelScrollsKeysAndTypedTextReachTheirHandlers)
{
    View page = ScrollView(VStack(HorizontalAlignment::center, 0, {View(Color::red()).frame(300, 1000)})).id("scroll");
    auto window = WindowHost::create(page, sized(300, 300));
    ASSERT_TRUE(window);
    WindowInput input(*window);
    auto& keys = input.keys;
    auto& text = input.text;
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));

    testsupport::gtk::wheel(*window, {150, 150}, true);
    EXPECT_TRUE(runMainLoopUntil([&] { return window->viewHost().contentOffset("scroll")->y > 0; }));

    testsupport::gtk::pressKey(*window, XK_Escape);
    testsupport::gtk::pressKey(*window, XK_a);
    EXPECT_TRUE(runMainLoopUntil([&] { return text == "a" && keys.size() >= 3; }))
        << "text " << text << ", " << keys.size() << " keys";
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0], "+Escape");
    EXPECT_EQ(keys[1], "-Escape");
}

TEST(WindowHost, AWheelNotchGlidesOverSeveralDrawnFramesAndTheWindowThenRests)
{
    View page = ScrollView(VStack(HorizontalAlignment::center, 0, {View(Color::red()).frame(300, 1000)})).id("scroll");
    auto window = WindowHost::create(page, sized(300, 300));
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));

    // The offset each drawn frame showed, from the notch until the content rests.
    std::vector<double> shown;
    std::uint64_t frames = window->framesDrawn();
    const double step = std::pow(300.0, 2.0 / 3.0);
    testsupport::gtk::wheel(*window, {150, 150}, true);
    runMainLoopUntil([&] {
        if (window->framesDrawn() != frames) {
            frames = window->framesDrawn();
            shown.push_back(window->viewHost().contentOffset("scroll")->y);
        }
        return !shown.empty() && shown.back() == step;
    });
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), step);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    std::sort(shown.begin(), shown.end());
    EXPECT_GE(std::unique(shown.begin(), shown.end()) - shown.begin(), 6) << "frames in the glide";
    // Once the indicators have faded the window draws nothing more.
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
    runMainLoopUntil([] { return false; }, std::chrono::milliseconds(2500));
    frames = window->framesDrawn();
    runMainLoopUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(window->framesDrawn(), frames);
}

namespace {

// Black at the opacity the model holds.
struct Fading : Component {
    explicit Fading(std::shared_ptr<Model<double>> m)
        : model(std::move(m))
    {
    }
    std::shared_ptr<Model<double>> model;
    View body(BodyContext& context) const override
    {
        context.dependOn(model->value);
        return View(Color::black()).opacity(*model->value);
    }
};

} // namespace

// The views' motion runs at the frames of the window while it shows, and on its own while the
// window is hidden: a spinner turning for ever is drawn frame after frame while the window shows;
// nothing is drawn while it is hidden, where a fade begun then still comes to its end.
TEST(WindowHost, ViewsMoveInTheFramesOfTheWindowWhileItShowsAndOnTheirOwnWhileItIsHidden)
{
    auto fade = std::make_shared<Model<double>>(1.0);
    Model<bool> turning(true);
    auto window
        = WindowHost::create(ZStack({makeView<Fading>(fade), ProgressView(turning.binding())}), sized(200, 200));
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    const auto framesIn = [&](std::chrono::milliseconds span) {
        const std::uint64_t frames = window->framesDrawn();
        runMainLoopUntil([] { return false; }, span);
        return window->framesDrawn() - frames;
    };
    EXPECT_GE(framesIn(std::chrono::seconds(1)), 10u) << "the spinner's frames";

    auto* shown = GTK_WIDGET(window->nativeWindow());
    gtk_widget_set_visible(shown, FALSE);
    framesIn(std::chrono::milliseconds(100));
    const std::uint64_t frames = window->framesDrawn();
    turning.value.set(false);
    withAnimation(Animation::linear(0.3), [&] { fade->value.set(0.5); });
    EXPECT_TRUE(runMainLoopUntil([&] { return !window->viewHost().isAnimating(); }, std::chrono::seconds(5)));
    EXPECT_EQ(window->framesDrawn(), frames) << "frames drawn while hidden";

    // Shown again: the fade at its end, the spinner turning again.
    turning.value.set(true);
    window->present();
    EXPECT_GE(framesIn(std::chrono::seconds(1)), 10u) << "the spinner's frames";
    EXPECT_TRUE(sameColor(window->screenshot().pixel(10, 10), Color(0.5, 0.5, 0.5)));
    window->close();
    runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
}

TEST(WindowHost, ContentDraggedAndLetGoWhileMovingCoastsOn)
{
    View page = ScrollView(VStack(HorizontalAlignment::center, 0, {View(Color::red()).frame(300, 2000)})).id("scroll");
    auto window = WindowHost::create(page, sized(300, 300));
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));

    // 240 points up in 8 moves 30 ms apart, let go at once: about 1,000 points a second.
    testsupport::gtk::drag(*window, {150, 270}, {150, 30});
    ASSERT_TRUE(runMainLoopUntil([&] { return window->viewHost().contentOffset("scroll")->y >= 240; }));
    double offset = 0;
    ASSERT_TRUE(runMainLoopUntil(
        [&] {
            const double now = window->viewHost().contentOffset("scroll")->y;
            const bool resting = now == offset && !window->viewHost().isAnimating();
            offset = now;
            return resting;
        },
        std::chrono::seconds(10)));
    EXPECT_GT(offset, 300);
    EXPECT_LE(offset, 1700);
}

TEST(WindowHost, KeysAndTypedTextGoToTheFocusedViewBeforeTheWindowsHandlers)
{
    Model<std::string> name(std::string{});
    Model<double> level(5);
    int submits = 0;
    View page = VStack(HorizontalAlignment::center, 10,
        {TextField("", name.binding(), [&] { ++submits; }).frame(300, 40).id("name"),
            Slider(level.binding(), 0, 10, 1).frame(300, 40).id("level")});
    auto window = WindowHost::create(page, sized(300, 200));
    ASSERT_TRUE(window);
    WindowInput input(*window);
    auto& keys = input.keys;
    auto& text = input.text;
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));

    testsupport::gtk::click(*window, centre(*window->viewHost().frame("name")));
    ASSERT_TRUE(runMainLoopUntil([&] { return window->viewHost().focusedFrame().has_value(); }));
    // Plain letters, a letter of another alphabet, one composed with a dead key, a correction.
    for (unsigned long key : {XK_h, XK_e, XK_l, XK_l, XK_o, XK_x, XK_BackSpace, XK_Cyrillic_ya, XK_dead_acute, XK_e}) {
        testsupport::gtk::pressKey(*window, key);
    }
    EXPECT_TRUE(runMainLoopUntil([&] { return name.value.get() == "helloяé"; })) << name.value.get();
    testsupport::gtk::pressKey(*window, XK_Return);
    EXPECT_TRUE(runMainLoopUntil([&] { return submits == 1; }));

    // Tab takes the focus on to the slider, whose arrow keys move it a step.
    testsupport::gtk::pressKey(*window, XK_Tab);
    testsupport::gtk::pressKey(*window, XK_Right);
    testsupport::gtk::pressKey(*window, XK_Right);
    EXPECT_TRUE(runMainLoopUntil([&] { return level.value.get() == 7; })) << level.value.get();
    // The first Escape ends the focus, the second is nobody's.
    testsupport::gtk::pressKey(*window, XK_Escape);
    EXPECT_TRUE(runMainLoopUntil([&] { return !window->viewHost().focusedFrame(); }));
    testsupport::gtk::pressKey(*window, XK_Escape);
    EXPECT_TRUE(runMainLoopUntil([&] { return keys.size() >= 2; }));
    EXPECT_EQ(keys, (std::vector<std::string>{"+Escape", "-Escape"}));
    EXPECT_EQ(text, "");
    EXPECT_EQ(name.value.get(), "helloяé");
}

// The toolkit keeps opacities in 8 bits, so they read back within 1/255 of what was set. A
// window the user cannot resize has its size fixed in its hints (minimum = maximum = its size):
// limits bound resizing only, and the toolkit writes those hints itself.
TEST(WindowHost, PageWindowOptionsSetPlaceOpacityDecorationsAndLimitsAndTheCloseIsReported)
{
    for (const bool resizable : {false, true}) {
        SCOPED_TRACE(resizable ? "resizable" : "fixed size");
        WindowOptions options = sized(300, 200);
        options.position = Point{120, 80};
        options.alpha = 0.5;
        options.decorated = false;
        options.closable = false;
        options.resizable = resizable;
        options.minimumSize = Size{200, 150};
        options.maximumSize = Size{600, 400};
        auto window = WindowHost::create(View(Color::red()), options);
        ASSERT_TRUE(window);
        int closed = 0;
        window->setClosedHandler([&] { ++closed; });
        ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
        ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));

        auto* gtkWindow = GTK_WINDOW(window->nativeWindow());
        EXPECT_FALSE(gtk_window_get_decorated(gtkWindow));
        EXPECT_FALSE(gtk_window_get_deletable(gtkWindow));
        EXPECT_EQ(gtk_window_get_resizable(gtkWindow), resizable);
        EXPECT_NEAR(window->alpha(), 0.5, 1.0 / 255);
        EXPECT_EQ(window->size(), (Size{300, 200}));
        EXPECT_TRUE(runMainLoopUntil([&] { return window->positionOnScreen() == Point{120, 80}; }));

        // The window manager is told the limits, or the fixed size (the toolkit writes the hints
        // again as it lays the window out, and the host puts its limits back when it sees that).
        XSizeHints hints{};
        EXPECT_TRUE(runMainLoopUntil([&] {
            hints = testsupport::gtk::windowSizeHints(*window);
            return (hints.flags & PMinSize) && (hints.flags & PMaxSize);
        }));
        EXPECT_EQ(hints.min_width, resizable ? 200 : 300);
        EXPECT_EQ(hints.min_height, resizable ? 150 : 200);
        EXPECT_EQ(hints.max_width, resizable ? 600 : 300);
        EXPECT_EQ(hints.max_height, resizable ? 400 : 200);

        window->setContentOpacity(0.25);
        EXPECT_NEAR(window->contentOpacity(), 0.25, 1.0 / 255);
        window->setAlpha(1);
        EXPECT_DOUBLE_EQ(window->alpha(), 1);

        window->close();
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(window->isOpen());
        EXPECT_FALSE(window->positionOnScreen());
        window.reset();
        EXPECT_EQ(closed, 1);
    }
}

// A display list of one table: screens at chosen places, none built in.
class ScreenTable final : public platform::gtk::DisplayProvider {
public:
    std::vector<platform::gtk::Screen> list;
    std::optional<std::vector<platform::gtk::DisplayID>> activeDisplayIDs() override
    {
        std::vector<platform::gtk::DisplayID> ids;
        for (const auto& screen : list)
            ids.push_back(*screen.displayID);
        return ids;
    }
    bool isBuiltIn(platform::gtk::DisplayID) override { return false; }
    std::vector<platform::gtk::Screen> screens() override { return list; }
};

// Real windows aligned on the private display's screen: the X server reports their top-left
// corners where the alignment table puts them (X11 counts y downwards from the top).
TEST(WindowHost, AlignedWindowsEndWhereTheTableSaysBeforeAndAfterTheyShow)
{
    using platform::gtk::WindowAlignment;
    const auto main = platform::gtk::DisplayProvider::system()->mainScreen();
    ASSERT_TRUE(main && main->displayID && main->frame == (Rect{0, 0, 1920, 1080}));
    struct Case {
        WindowAlignment alignment;
        LayoutDirection direction;
        Point topLeft;
    };
    const std::vector<Case> cases{
        {WindowAlignment::center, LayoutDirection::leftToRight, {560, 140}},
        {WindowAlignment::top, LayoutDirection::leftToRight, {560, 0}},
        {WindowAlignment::topLeading, LayoutDirection::leftToRight, {0, 0}},
        {WindowAlignment::topLeading, LayoutDirection::rightToLeft, {1120, 0}},
        {WindowAlignment::bottomTrailing, LayoutDirection::leftToRight, {1120, 480}},
    };
    for (const bool shownFirst : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "alignment " << static_cast<int>(c.alignment) << " direction "
                                            << static_cast<int>(c.direction) << (shownFirst ? " shown first" : ""));
            auto window = WindowHost::create(View(Color::blue()), sized(800, 600));
            ASSERT_TRUE(window);
            if (shownFirst) {
                ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
            }
            window->align(c.alignment, c.direction, *main->displayID);
            EXPECT_EQ(window->placedPosition(), c.topLeft);
            if (!shownFirst) {
                ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
            }
            EXPECT_TRUE(runMainLoopUntil([&] { return window->positionOnScreen() == c.topLeft; }))
                << window->positionOnScreen().value_or(Point{-1, -1}).x << ", "
                << window->positionOnScreen().value_or(Point{-1, -1}).y;
            EXPECT_EQ(window->size(), (Size{800, 600}));
            window->close();
        }
    }
}

TEST(WindowHost, AlignmentWithoutItsScreenOrWithAnUnknownDirectionLeavesTheWindowWhereItIs)
{
    using platform::gtk::WindowAlignment;
    ScreenTable displays;
    displays.list = {platform::gtk::Screen{1, {0, 0, 1920, 1080}, ""}};
    WindowOptions options = sized(800, 600);
    options.position = Point{100, 50};
    auto window = WindowHost::create(View(Color::blue()), options);
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(runMainLoopUntil([&] { return window->positionOnScreen() == Point{100, 50}; }));

    // No screen carries the number.
    window->align(WindowAlignment::center, LayoutDirection::leftToRight, 99, displays);
    EXPECT_EQ(window->placedPosition(), (Point{100, 50}));
    // A direction a later platform might add: a corner keeps the window where it is, the top edge
    // does not depend on it.
    const auto otherDirection = static_cast<LayoutDirection>(7);
    window->align(WindowAlignment::topTrailing, otherDirection, 1, displays);
    EXPECT_EQ(window->placedPosition(), (Point{100, 50}));
    testsupport::drainMainLoop();
    EXPECT_EQ(window->positionOnScreen(), (Point{100, 50}));
    window->align(WindowAlignment::top, otherDirection, 1, displays);
    EXPECT_TRUE(runMainLoopUntil([&] { return window->positionOnScreen() == Point{560, 0}; }));

    // A screen the table puts to the right of the main one: every x moves by its origin, and a
    // window larger than the screen keeps its size and reaches beyond the edges.
    displays.list.push_back(platform::gtk::Screen{2, {1920, 0, 1920, 1080}, ""});
    window->align(WindowAlignment::bottomLeading, LayoutDirection::leftToRight, 2, displays);
    EXPECT_TRUE(runMainLoopUntil([&] { return window->positionOnScreen() == Point{1920, 480}; }));
    auto huge = WindowHost::create(View(Color::red()), sized(2400, 1300));
    ASSERT_TRUE(huge);
    huge->align(WindowAlignment::center, LayoutDirection::leftToRight, 1, displays);
    EXPECT_EQ(huge->placedPosition(), (Point{-240, -210}));
    EXPECT_EQ(huge->size(), (Size{2400, 1300}));
}

// Everything the window's surface holds, its own background and the parts beyond its content
// included, as the toolkit renders it.
Bitmap wholeSurface(WindowHost& host)
{
    auto* window = static_cast<GtkWidget*>(host.nativeWindow());
    const int width = gtk_widget_get_width(window), height = gtk_widget_get_height(window);
    auto paintable = GObjectPtr<GdkPaintable>::adopt(gtk_widget_paintable_new(window));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable.get(), snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (!node)
        return {};
    const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    auto texture = GObjectPtr<GdkTexture>::adopt(
        gsk_renderer_render_texture(gtk_native_get_renderer(GTK_NATIVE(window)), node, &viewport));
    gsk_render_node_unref(node);
    return platform::gtk::bitmapFromTexture(texture.get());
}

// A Wayland client cannot put its window at a place: the window fills the screen and shows its
// content at the place, at the window's size, cut at the screen's edges, and nothing elsewhere.
TEST(WindowHost, WhereWindowsCannotBePlacedAPlacedWindowFillsItsScreenWithItsContentAtThePlace)
{
    if (!testsupport::gtk::privateDisplayIsWayland())
        GTEST_SKIP() << "the X server puts windows at their places (AlignedWindowsEndWhereTheTableSays...)";
    using platform::gtk::WindowAlignment;
    const auto main = platform::gtk::DisplayProvider::system()->mainScreen();
    ASSERT_TRUE(main && main->displayID && main->frame == (Rect{0, 0, 1920, 1080}));
    struct Case {
        Size size;
        Color background;
        Point topLeft;
    };
    const std::vector<Case> cases{
        {{400, 300}, Color::clear(), {760, 290}},
        // Larger than the screen: cut at every edge.
        {{2400, 1300}, Color::white(), {-240, -210}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
        WindowOptions options = sized(c.size.width, c.size.height);
        options.background = c.background;
        // The content: red, with a blue band along its left edge.
        auto window = WindowHost::create(
            HStack(VerticalAlignment::center, 0, {View(Color::blue()).frame(10, std::nullopt), View(Color::red())}),
            options);
        ASSERT_TRUE(window);
        window->align(WindowAlignment::center, LayoutDirection::leftToRight, *main->displayID);
        EXPECT_EQ(window->placedPosition(), c.topLeft);
        ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
        auto* native = static_cast<GtkWidget*>(window->nativeWindow());
        EXPECT_TRUE(runMainLoopUntil([&] {
            return gtk_widget_get_width(native) == 1920 && gtk_widget_get_height(native) == 1080;
        })) << gtk_widget_get_width(native)
            << " x " << gtk_widget_get_height(native);
        ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(*window));
        EXPECT_EQ(window->size(), c.size);
        const Bitmap surface = wholeSurface(*window);
        ASSERT_EQ(surface.width(), 1920);
        const auto at = [&](double x, double y) {
            return surface.pixel(static_cast<int>(c.topLeft.x + x), static_cast<int>(c.topLeft.y + y));
        };
        EXPECT_TRUE(sameColor(at(c.size.width / 2, c.size.height / 2), Color::red(), 0.02));
        if (c.topLeft.x >= 0) {
            EXPECT_TRUE(sameColor(at(5, c.size.height / 2), Color::blue(), 0.02));
            // Around the content the surface is clear: what lies behind the window shows.
            EXPECT_LT(at(-5, c.size.height / 2).a, 0.01);
            EXPECT_LT(surface.pixel(5, 5).a, 0.01);
            EXPECT_LT(at(c.size.width + 5, c.size.height + 5).a, 0.01);
        } else {
            // The band lies beyond the screen's left edge: the screen shows the red alone.
            EXPECT_TRUE(sameColor(surface.pixel(0, 540), Color::red(), 0.02));
            EXPECT_TRUE(sameColor(surface.pixel(1919, 1079), Color::red(), 0.02));
        }
        // What the window shows is its content, as on X11.
        const Bitmap shot = window->screenshot();
        EXPECT_EQ(shot.width(), static_cast<int>(c.size.width));
        EXPECT_TRUE(sameColor(shot.pixel(5, 5), Color::blue(), 0.02));
        window->close();
    }
}

TEST(WindowHost, TheClosedHandlerMayDestroyTheHost)
{
    auto window = WindowHost::create(View(Color::green()), sized(120, 90));
    ASSERT_TRUE(window);
    bool closed = false;
    window->setClosedHandler([&] {
        closed = true;
        window.reset();
    });
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    gtk_window_destroy(GTK_WINDOW(window->nativeWindow()));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(window);
}
