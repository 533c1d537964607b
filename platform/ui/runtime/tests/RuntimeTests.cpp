#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <thread>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/CustomLayout.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/ProposedSize.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::pumpUntilIdle;

namespace {

// A value with change listeners, standing in for an observable object's published property.
template <typename T> class Published {
public:
    explicit Published(T value)
        : value_(std::move(value))
    {
    }
    const T& get() const { return value_; }
    void set(T value)
    {
        value_ = std::move(value);
        auto listeners = listeners_;
        for (auto& [id, listener] : listeners) {
            listener();
        }
    }
    ChangeHook changes()
    {
        return [this](std::function<void()> invalidate) {
            int id = next_++;
            listeners_[id] = std::move(invalidate);
            return Subscription([this, id] { listeners_.erase(id); });
        };
    }
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    T value_;
    int next_ = 0;
    std::map<int, std::function<void()>> listeners_;
};

struct Model {
    Published<std::string> title{"Title"};
    Published<int> count{0};
};

// Counts how often each named body ran.
std::map<std::string, int> evaluations;

struct TitleView : Component {
    Model* model;
    explicit TitleView(Model* m)
        : model(m)
    {
    }
    View body(BodyContext& context) const override
    {
        ++evaluations["title"];
        context.dependOn(model->title.changes());
        return Text(model->title.get()).id("title");
    }
};

struct CountView : Component {
    Model* model;
    explicit CountView(Model* m)
        : model(m)
    {
    }
    View body(BodyContext& context) const override
    {
        ++evaluations["count"];
        context.dependOn(model->count.changes());
        return Text(std::to_string(model->count.get())).id("count");
    }
};

struct StaticView : Component {
    View body(BodyContext&) const override
    {
        ++evaluations["static"];
        return View(Color::gray()).frame(10, 10);
    }
};

struct Page : Component {
    Model* model;
    explicit Page(Model* m)
        : model(m)
    {
    }
    View body(BodyContext&) const override
    {
        ++evaluations["page"];
        return VStack(HorizontalAlignment::leading, 0,
            {makeView<TitleView>(model), makeView<CountView>(model), makeView<StaticView>()});
    }
};

class Runtime : public ::testing::Test {
protected:
    void SetUp() override { evaluations.clear(); }
};

} // namespace

TEST_F(Runtime, ChangingOneDependencyReEvaluatesOnlyTheViewsThatReadIt)
{
    Model model;
    ViewHost host(makeView<Page>(&model), {400, 300});
    EXPECT_EQ(evaluations, (std::map<std::string, int>{{"page", 1}, {"title", 1}, {"count", 1}, {"static", 1}}));
    double widthBefore = host.frame("title")->width();

    model.title.set("A much longer title");
    // Nothing runs until the main queue turns.
    EXPECT_TRUE(host.needsUpdate());
    EXPECT_EQ(evaluations["title"], 1);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(evaluations, (std::map<std::string, int>{{"page", 1}, {"title", 2}, {"count", 1}, {"static", 1}}));
    EXPECT_GT(host.frame("title")->width(), widthBefore);
    EXPECT_NE(host.description().find("Text(\"A much longer title\")"), std::string::npos);

    // Several changes before the turn make one evaluation.
    model.count.set(1);
    model.count.set(2);
    model.count.set(3);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(evaluations, (std::map<std::string, int>{{"page", 1}, {"title", 2}, {"count", 2}, {"static", 1}}));
    EXPECT_NE(host.description().find("Text(\"3\")"), std::string::npos);
    // Each view stays connected once, not once per evaluation.
    EXPECT_EQ(model.count.listenerCount(), 1u);
}

TEST_F(Runtime, ChangesFromOtherThreadsArriveOnTheMainQueue)
{
    Model model;
    ViewHost host(makeView<Page>(&model), {400, 300});
    std::thread([&] { model.count.set(7); }).join();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return evaluations["count"] == 2; }));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_NE(host.description().find("Text(\"7\")"), std::string::npos);
}

TEST_F(Runtime, ViewsGoneFromTheTreeDisconnect)
{
    Model model;
    auto host = std::make_unique<ViewHost>(makeView<Page>(&model), Size{400, 300});
    EXPECT_EQ(model.title.listenerCount(), 1u);
    host->setRoot(Text("Other"));
    EXPECT_EQ(model.title.listenerCount(), 0u);
    model.title.set("x");
    ASSERT_TRUE(pumpUntilIdle(*host));
    EXPECT_EQ(evaluations["title"], 1);
}

namespace {

// A counter with its own state; a tap adds one.
struct Counter : Component {
    std::string name;
    explicit Counter(std::string n)
        : name(std::move(n))
    {
    }
    View body(BodyContext& context) const override
    {
        State<int> taps = context.state<int>(0);
        return Text(name + ":" + std::to_string(*taps)).onTapGesture([taps] { taps.set(*taps + 1); }).id(name);
    }
};

struct CounterList : Component {
    Published<std::vector<std::string>>* names;
    explicit CounterList(Published<std::vector<std::string>>* n)
        : names(n)
    {
    }
    View body(BodyContext& context) const override
    {
        context.dependOn(names->changes());
        return VStack(HorizontalAlignment::leading, 0,
            {ForEach(
                names->get(), [](const std::string& n) { return n; },
                [](const std::string& n) { return makeView<Counter>(n); })});
    }
};

bool shows(const ViewHost& host, const std::string& text)
{
    return host.description().find("Text(\"" + text + "\")") != std::string::npos;
}

} // namespace

TEST_F(Runtime, StateIsKeptByIdentity)
{
    Published<std::vector<std::string>> names({"a", "b", "c"});
    ViewHost host(makeView<CounterList>(&names), {300, 300});
    auto tap = [&](const std::string& name) {
        Rect f = *host.frame(name);
        return host.tap({f.midX(), f.midY()});
    };
    ASSERT_TRUE(tap("b"));
    ASSERT_TRUE(pumpUntilIdle(host));
    ASSERT_TRUE(tap("b"));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(shows(host, "b:2"));

    // Reordered and with a new element: each counter keeps its own count, found by its id.
    names.set({"c", "new", "b", "a"});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(shows(host, "b:2"));
    EXPECT_TRUE(shows(host, "new:0"));
    EXPECT_LT(host.frame("c")->minY(), host.frame("b")->minY());

    // Gone and back: a new identity starts afresh.
    names.set({"a"});
    ASSERT_TRUE(pumpUntilIdle(host));
    names.set({"a", "b"});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(shows(host, "b:0"));
}

namespace {

struct AccentKey {
    using Value = Color;
    static constexpr const char* name = "accent";
    static Color defaultValue() { return Color::blue(); }
};

struct AccentReader : Component {
    View body(BodyContext& context) const override
    {
        Color accent = context.environment<AccentKey>();
        return Text(accent.description());
    }
};

} // namespace

TEST_F(Runtime, EnvironmentValuesAreHandedDown)
{
    View view = VStack({
        makeView<AccentReader>(),
        VStack({makeView<AccentReader>(), makeView<AccentReader>().environment<AccentKey>(Color::green())})
            .environment<AccentKey>(Color::red()),
    });
    ViewHost host(view, {300, 300});
    std::string d = host.description();
    // Nearest setting wins; no setting gives the key's default.
    EXPECT_NE(d.find("  AccentReader\n    Text(\"" + Color::blue().description() + "\")"), std::string::npos) << d;
    EXPECT_NE(d.find("Text(\"" + Color::red().description() + "\")"), std::string::npos) << d;
    EXPECT_NE(d.find("Text(\"" + Color::green().description() + "\")"), std::string::npos) << d;
}

namespace {

struct TokensKey {
    using Value = std::vector<std::string>;
    static constexpr const char* name = "tokens";
    static Value defaultValue() { return {}; }
    static void reduce(Value& value, Value next) { value.insert(value.end(), next.begin(), next.end()); }
};

struct BoundsKey {
    using Value = std::vector<Rect>;
    static constexpr const char* name = "bounds";
    static Value defaultValue() { return {}; }
    static void reduce(Value& value, Value next) { value.insert(value.end(), next.begin(), next.end()); }
};

} // namespace

TEST_F(Runtime, PreferencesAreCombinedUpTheTree)
{
    Published<bool> third(false);
    std::vector<std::vector<std::string>> reports;
    std::vector<Rect> bounds;
    struct Root : Component {
        Published<bool>* third;
        std::vector<std::vector<std::string>>* reports;
        std::vector<Rect>* bounds;
        Root(Published<bool>* t, std::vector<std::vector<std::string>>* r, std::vector<Rect>* b)
            : third(t)
            , reports(r)
            , bounds(b)
        {
        }
        View body(BodyContext& context) const override
        {
            context.dependOn(third->changes());
            std::vector<View> children{
                Text("1").preference<TokensKey>({"a"}),
                VStack({Text("2").preference<TokensKey>({"b", "c"}),
                    View(Color::red()).frame(30, 20).anchorPreference<BoundsKey>([](const Rect& r) {
                        return std::vector<Rect>{r};
                    })}),
            };
            if (third->get()) {
                children.push_back(Text("3").preference<TokensKey>({"d"}));
            }
            auto* r = reports;
            auto* b = bounds;
            return VStack(children)
                .onPreferenceChange<TokensKey>([r](const std::vector<std::string>& v) { r->push_back(v); })
                .onPreferenceChange<BoundsKey>([b](const std::vector<Rect>& v) { *b = v; });
        }
    };
    ViewHost host(makeView<Root>(&third, &reports, &bounds), {200, 200});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back(), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(bounds.size(), 1u);
    EXPECT_EQ(bounds[0].size, (Size{30, 20}));

    third.set(true);
    ASSERT_TRUE(pumpUntilIdle(host));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back(), (std::vector<std::string>{"a", "b", "c", "d"}));
    // An unchanged value is not reported again.
    host.setSize({210, 200});
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(Runtime, AppearDisappearAndSubscriptionsFollowTheViewsLife)
{
    Published<bool> shown(true);
    std::vector<std::string> events;
    std::map<int, ValueSink> sinks;
    int nextSink = 0;
    SubscriptionHook source = [&](ValueSink sink) {
        int id = nextSink++;
        sinks[id] = std::move(sink);
        events.push_back("subscribed");
        return Subscription([&, id] {
            sinks.erase(id);
            events.push_back("cancelled");
        });
    };
    struct Toggle : Component {
        Published<bool>* shown;
        std::vector<std::string>* events;
        SubscriptionHook source;
        Toggle(Published<bool>* s, std::vector<std::string>* e, SubscriptionHook h)
            : shown(s)
            , events(e)
            , source(std::move(h))
        {
        }
        View body(BodyContext& context) const override
        {
            context.dependOn(shown->changes());
            if (!shown->get()) {
                return EmptyView();
            }
            auto* e = events;
            return Text("Shown")
                .onAppear([e] { e->push_back("appear"); })
                .onDisappear([e] { e->push_back("disappear"); })
                .onReceive("numbers", source,
                    [e](const std::any& v) { e->push_back("value " + std::to_string(std::any_cast<int>(v))); });
        }
    };
    ViewHost host(makeView<Toggle>(&shown, &events, source), {200, 100});
    EXPECT_EQ(events, (std::vector<std::string>{"subscribed", "appear"}));
    ASSERT_EQ(sinks.size(), 1u);
    sinks.begin()->second(std::any(4));
    EXPECT_EQ(events.back(), "value 4");
    // From another thread the value arrives on the main queue.
    std::thread([&] { sinks.begin()->second(std::any(5)); }).join();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return events.back() == "value 5"; }));

    shown.set(false);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(
        std::vector<std::string>(events.end() - 2, events.end()), (std::vector<std::string>{"cancelled", "disappear"}));
    EXPECT_TRUE(sinks.empty());
}

// Receivers and preference writers neither lay out, draw nor take input: the element of the view
// they wrap keeps them, and makes the subscription and hands up the value they would have.
TEST_F(Runtime, ReceiversAndPreferenceWritersMakeNoElementsOfTheirOwn)
{
    std::vector<Rect> bounds;
    int subscriptions = 0;
    SubscriptionHook source = [&](ValueSink) {
        ++subscriptions;
        return Subscription();
    };
    View page = VStack(
        {Text("a").frame(40, 10),
            Text("b")
                .frame(30, 20)
                .onReceive("numbers", source, [](const std::any&) {})
                .anchorPreference<BoundsKey>([](const Rect& r) {
                    return std::vector<Rect>{r};
                })}).onPreferenceChange<BoundsKey>([&](const std::vector<Rect>& v) { bounds = v; });
    ViewHost host(page, {200, 200});
    EXPECT_EQ(host.description(),
        "onPreferenceChange(bounds)\n"
        "  VStack(alignment: center)\n"
        "    frame(width: 40, height: 10, alignment: center)\n"
        "      Text(\"a\")\n"
        "    frame(width: 30, height: 20, alignment: center) with anchorPreference(key: bounds), "
        "onReceive(numbers)\n"
        "      Text(\"b\")\n");
    EXPECT_EQ(subscriptions, 1);
    ASSERT_EQ(bounds.size(), 1u);
    EXPECT_EQ(bounds[0], (Rect{{85, 99}, {30, 20}}));
}

// An updated receiver keeps the subscription it made when it appeared, whatever hook the new
// description holds; values reach the latest action. It is cancelled when the view goes.
TEST_F(Runtime, AnUpdatedReceiverKeepsItsSubscriptionAndRunsTheLatestAction)
{
    Published<int> version(0);
    Published<bool> shown(true);
    std::vector<std::string> events;
    std::map<int, ValueSink> sinks;
    struct Receiving : Component {
        Published<int>* version;
        Published<bool>* shown;
        std::vector<std::string>* events;
        std::map<int, ValueSink>* sinks;
        Receiving(Published<int>* v, Published<bool>* s, std::vector<std::string>* e, std::map<int, ValueSink>* k)
            : version(v)
            , shown(s)
            , events(e)
            , sinks(k)
        {
        }
        View body(BodyContext& context) const override
        {
            context.dependOn(version->changes());
            context.dependOn(shown->changes());
            if (!shown->get()) {
                return EmptyView();
            }
            const int v = version->get();
            auto* e = events;
            auto* k = sinks;
            // A new hook each time, as a body that makes its closures anew would hand over.
            SubscriptionHook hook = [e, k, v](ValueSink sink) {
                (*k)[v] = std::move(sink);
                e->push_back("subscribed by " + std::to_string(v));
                return Subscription([e, k, v] {
                    k->erase(v);
                    e->push_back("cancelled");
                });
            };
            return Text("x").onReceive("numbers", hook, [e, v](const std::any& value) {
                e->push_back("action " + std::to_string(v) + ": " + std::to_string(std::any_cast<int>(value)));
            });
        }
    };
    ViewHost host(makeView<Receiving>(&version, &shown, &events, &sinks), {100, 100});
    version.set(1);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(events, (std::vector<std::string>{"subscribed by 0"}));
    ASSERT_EQ(sinks.size(), 1u);
    sinks.begin()->second(std::any(7));
    EXPECT_EQ(events.back(), "action 1: 7");

    shown.set(false);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(events.back(), "cancelled");
    EXPECT_TRUE(sinks.empty());
    shown.set(true);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(events.back(), "subscribed by 1");
}

// Writers wrapping one another hand up what their own elements did: the outer one replaces what
// is inside it, or combines with it; a receiver or a writer of another key passes values through.
TEST_F(Runtime, PreferenceWritersAroundOneViewHandUpInTheirOrder)
{
    auto combined = [](View view, std::vector<std::string> value) {
        return view.modifier(PreferenceModifier{
            PreferenceOps::of<TokensKey>(), ErasedValue::make<std::vector<std::string>>(std::move(value)), {}, true});
    };
    auto receiving = [](View view) {
        return view.onReceive(
            "numbers", [](ValueSink) { return Subscription(); }, [](const std::any&) {});
    };
    auto tokens
        = [](View view, std::vector<std::string> value) { return view.preference<TokensKey>(std::move(value)); };
    const View pair = VStack({tokens(Text("1"), {"a"}), tokens(Text("2"), {"b"})});
    struct Case {
        const char* name;
        View view;
        std::vector<std::string> handedUp;
    };
    const Case cases[] = {
        {"outer replaces", tokens(tokens(Text("x"), {"a"}), {"b"}), {"b"}},
        {"outer combines", combined(tokens(Text("x"), {"a"}), {"b"}), {"b", "a"}},
        {"combines with nothing inside", combined(Text("x"), {"b"}), {"b"}},
        {"through a receiver", combined(receiving(pair), {"c"}), {"c", "a", "b"}},
        {"through another key",
            receiving(pair).anchorPreference<BoundsKey>([](const Rect& r) { return std::vector<Rect>{r}; }),
            {"a", "b"}},
        {"replaces a container's", tokens(combined(pair, {"c"}), {"d"}), {"d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        ViewHost host(
            c.view.onPreferenceChange<TokensKey>([&](const std::vector<std::string>& value) { seen = value; }),
            {100, 100});
        EXPECT_EQ(seen, c.handedUp);
    }
}

TEST_F(Runtime, EqualComponentsAreNotEvaluatedAgain)
{
    struct Label : Component {
        std::string text;
        explicit Label(std::string t)
            : text(std::move(t))
        {
        }
        View body(BodyContext&) const override
        {
            ++evaluations["label:" + text];
            return Text(text);
        }
        bool isEqual(const Component& other) const override
        {
            auto o = dynamic_cast<const Label*>(&other);
            return o && o->text == text;
        }
    };
    Published<int> version(0);
    struct Parent : Component {
        Published<int>* version;
        explicit Parent(Published<int>* v)
            : version(v)
        {
        }
        View body(BodyContext& context) const override
        {
            context.dependOn(version->changes());
            return VStack({makeView<Label>("fixed"), makeView<Label>("v" + std::to_string(version->get()))})
                .font(Font::title());
        }
    };
    ViewHost host(makeView<Parent>(&version), {200, 100});
    version.set(1);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(evaluations["label:fixed"], 1);
    EXPECT_EQ(evaluations["label:v1"], 1);
}

TEST_F(Runtime, DescriptionShowsEvaluatedBodies)
{
    Model model;
    ViewHost host(makeView<Page>(&model).padding(4), {400, 300});
    EXPECT_EQ(host.description(),
        "padding(top: 4, leading: 4, bottom: 4, trailing: 4)\n"
        "  Page\n"
        "    VStack(alignment: leading, spacing: 0)\n"
        "      TitleView\n"
        "        id(\"title\")\n"
        "          Text(\"Title\")\n"
        "      CountView\n"
        "        id(\"count\")\n"
        "          Text(\"0\")\n"
        "      StaticView\n"
        "        frame(width: 10, height: 10, alignment: center)\n"
        "          Color(#8e8e93)\n");
}

namespace {

// A source of values that records who subscribes and cancels, by label.
struct Recorder {
    std::vector<std::string> events;
    std::map<std::string, ValueSink> sinks;

    SubscriptionHook source(const std::string& label)
    {
        return [this, label](ValueSink sink) {
            sinks[label] = std::move(sink);
            events.push_back(label + " subscribed");
            return Subscription([this, label] {
                sinks.erase(label);
                events.push_back(label + " cancelled");
            });
        };
    }
    View lived(const std::string& label, View view)
    {
        return view.onAppear([this, label] { events.push_back(label + " appear"); })
            .onDisappear([this, label] { events.push_back(label + " disappear"); })
            .onReceive(label, source(label), [](const std::any&) {})
            .onTapGesture([this, label] { events.push_back(label + " tapped"); })
            .id(label);
    }
    bool saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

} // namespace

TEST_F(Runtime, ViewThatFitsRunsTheLifecycleOfTheChildItShowsOnly)
{
    Recorder r;
    View view = ViewThatFits(
        {r.lived("wide", View(Color::red()).frame(300, 50)), r.lived("narrow", View(Color::blue()).frame(100, 50))},
        AxisSet::onlyHorizontal());
    ViewHost host(view, {400, 50});
    EXPECT_EQ(r.events, (std::vector<std::string>{"wide subscribed", "wide appear"}));
    EXPECT_EQ(r.sinks.count("narrow"), 0u);
    EXPECT_TRUE(host.frame("wide"));
    EXPECT_FALSE(host.frame("narrow"));
    EXPECT_TRUE(host.tap({200, 25}));
    EXPECT_TRUE(r.saw("wide tapped"));

    // Too narrow for the first: it disappears, the second appears.
    r.events.clear();
    host.setSize({200, 50});
    EXPECT_TRUE(r.saw("wide cancelled"));
    EXPECT_TRUE(r.saw("narrow subscribed"));
    auto at = [&](const std::string& e) { return std::find(r.events.begin(), r.events.end(), e) - r.events.begin(); };
    ASSERT_TRUE(r.saw("wide disappear") && r.saw("narrow appear"));
    EXPECT_LT(at("wide disappear"), at("narrow appear"));
    EXPECT_FALSE(r.saw("wide appear"));
    EXPECT_EQ(r.sinks.count("wide"), 0u);
    EXPECT_FALSE(host.frame("wide"));
    EXPECT_EQ(host.frame("narrow")->size, (Size{100, 50}));

    // Gone from the tree: only the child on show disappears.
    r.events.clear();
    host.setRoot(EmptyView());
    EXPECT_EQ(r.events, (std::vector<std::string>{"narrow cancelled", "narrow disappear"}));
}

namespace {

// Stacks its children top to bottom at their ideal sizes, counting how often it is measured.
class CountingColumn final : public Layout {
public:
    explicit CountingColumn(int* measured)
        : measured_(measured)
    {
    }
    Size sizeThatFits(const ProposedSize&, const LayoutSubviews& subviews) const override
    {
        ++*measured_;
        Size total;
        for (const auto& s : subviews) {
            Size size = s.sizeThatFits(ProposedSize::unspecified());
            total.width = std::max(total.width, size.width);
            total.height += size.height;
        }
        return total;
    }
    void placeSubviews(const Rect& bounds, const ProposedSize&, const LayoutSubviews& subviews) const override
    {
        Point corner = bounds.origin;
        for (const auto& s : subviews) {
            Size size = s.sizeThatFits(ProposedSize::unspecified());
            s.place(corner, ProposedSize::of(size));
            corner.y += size.height;
        }
    }
    std::string description() const override { return "CountingColumn"; }

private:
    int* measured_;
};

struct Swatch : Component {
    Published<double>* height;
    Published<bool>* red;
    Swatch(Published<double>* h, Published<bool>* r)
        : height(h)
        , red(r)
    {
    }
    View body(BodyContext& context) const override
    {
        context.dependOn(height->changes());
        context.dependOn(red->changes());
        return View(red->get() ? Color::red() : Color::blue())
            .frame(30, height->get())
            .padding(2)
            .background(Color::gray())
            .id("swatch");
    }
};

} // namespace

TEST_F(Runtime, AnUpdateLaysOutOnlyTheChangedPath)
{
    Published<double> height(20);
    Published<bool> red(true);
    int outer = 0, path = 0, beside = 0;
    // The swatch sits deep in the first column; the second column comes below it.
    View page = CustomLayout(std::make_shared<CountingColumn>(&outer),
        {CustomLayout(std::make_shared<CountingColumn>(&path),
             {View(Color::gray()).frame(10, 10), VStack({HStack({makeView<Swatch>(&height, &red)})})}),
            CustomLayout(std::make_shared<CountingColumn>(&beside), {View(Color::green()).frame(30, 30).id("after")})})
                    .frame(300, 300, Alignment::topLeading());
    ViewHost host(page, {300, 300});
    const Rect after = host.frame("after").value();
    const Rect swatch = host.frame("swatch").value();

    struct Case {
        const char* change;
        std::function<void()> apply;
        double moved; // how far what follows the swatch moves down
        bool remeasured; // the path up from the swatch is measured again
    };
    const Case cases[] = {
        {"taller", [&] { height.set(35); }, 15, true},
        {"recoloured", [&] { red.set(false); }, 15, false},
        {"shorter", [&] { height.set(20); }, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        outer = path = beside = 0;
        c.apply();
        ASSERT_TRUE(pumpUntilIdle(host));
        EXPECT_EQ(outer > 0, c.remeasured);
        EXPECT_EQ(path > 0, c.remeasured);
        EXPECT_EQ(beside, 0); // a sibling's own sizes stand
        EXPECT_EQ(host.frame("after").value(), after.offsetBy(0, c.moved));
        EXPECT_EQ(host.frame("swatch").value().size, (Size{34, 4 + height.get()}));
        EXPECT_EQ(host.frame("swatch").value().origin, swatch.origin);
    }
    const std::string drawn = host.description();
    EXPECT_NE(drawn.find(Color::blue().description()), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find(Color::red().description()), std::string::npos) << drawn;
}

// A row of columns offers each cell more distinct proposals in one pass than a handful; the
// cells beside a change must still answer all of them from what they measured before.
TEST_F(Runtime, AnUpdateInARowOfColumnsLeavesTheOtherCellsMeasured)
{
    Published<double> height(20);
    Published<bool> red(true);
    int beside = 0;
    auto column = [&](View cell) { return VStack({std::move(cell), Text("caption")}); };
    View page = VStack({HStack({
        column(CustomLayout(std::make_shared<CountingColumn>(&beside), {Text("beside")})),
        column(makeView<Swatch>(&height, &red)),
    })});
    ViewHost host(page, {300, 300});
    beside = 0;
    height.set(35);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(host.frame("swatch").value().size, (Size{34, 39}));
    EXPECT_EQ(beside, 0);
}

namespace {

// A caption whose body runs again on every tick; only `words` changes what it shows.
struct Caption : Component {
    Published<int>* tick;
    Published<std::string>* words;
    std::vector<std::vector<std::string>>* reports;
    Caption(Published<int>* t, Published<std::string>* w, std::vector<std::vector<std::string>>* r)
        : tick(t)
        , words(w)
        , reports(r)
    {
    }
    View body(BodyContext& context) const override
    {
        context.dependOn(tick->changes());
        context.dependOn(words->changes());
        auto* seen = reports;
        return Text(words->get())
            .lineLimit(2)
            .font(Font::body())
            .preference<TokensKey>({words->get()})
            .onReceive(
                "tick", [](ValueSink) { return Subscription(); }, [](const std::any&) {})
            .onPreferenceChange<TokensKey>([seen](const std::vector<std::string>& value) { seen->push_back(value); })
            .id("caption");
    }
};

} // namespace

// A body that runs again and describes the same text, environment and handed-up values leaves
// the sizes measured; new words measure the path again.
TEST_F(Runtime, ABodyDescribingTheSameTextAgainMeasuresNothing)
{
    Published<int> tick(0);
    Published<std::string> words("short");
    std::vector<std::vector<std::string>> reports;
    int path = 0;
    View page = VStack({CustomLayout(std::make_shared<CountingColumn>(&path),
        {View(Color::gray()).frame(10, 10), VStack({makeView<Caption>(&tick, &words, &reports)})})});
    ViewHost host(page, {300, 300});
    ASSERT_EQ(reports, (std::vector<std::vector<std::string>>{{"short"}}));

    struct Case {
        const char* change;
        std::function<void()> apply;
        bool remeasured;
        std::vector<std::string> handedUp;
    };
    const Case cases[] = {
        {"same words", [&] { tick.set(1); }, false, {"short"}},
        {"new words", [&] { words.set("somewhat longer words"); }, true, {"somewhat longer words"}},
        {"same words again", [&] { tick.set(2); }, false, {"somewhat longer words"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        path = 0;
        c.apply();
        ASSERT_TRUE(pumpUntilIdle(host));
        EXPECT_EQ(path > 0, c.remeasured);
        EXPECT_EQ(reports.back(), c.handedUp);
        const Size shown = host.frame("caption").value().size;
        Text alone(words.get());
        ViewHost reference(VStack({alone.lineLimit(2).font(Font::body()).id("caption")}), {300, 300});
        EXPECT_EQ(shown, reference.frame("caption").value().size);
    }
}

TEST_F(Runtime, PreferencesAndReadersFollowSubtreesThatComeAndGo)
{
    Published<int> shown(0);
    std::vector<std::vector<std::string>> reports;
    std::vector<std::vector<std::string>> innerReports;
    struct Tail : Component {
        Published<int>* shown;
        std::vector<std::vector<std::string>>* inner;
        Tail(Published<int>* s, std::vector<std::vector<std::string>>* i)
            : shown(s)
            , inner(i)
        {
        }
        View body(BodyContext& context) const override
        {
            context.dependOn(shown->changes());
            std::vector<View> children;
            if (shown->get() >= 1) {
                children.push_back(VStack({Text("x").preference<TokensKey>({"x"})}));
            }
            if (shown->get() >= 2) {
                // A reader of its own inside the added subtree.
                auto* i = inner;
                children.push_back(
                    VStack({Text("y").preference<TokensKey>({"y"}), Text("z")})
                        .onPreferenceChange<TokensKey>([i](const std::vector<std::string>& v) { i->push_back(v); }));
            }
            return VStack(children);
        }
    };
    auto* r = &reports;
    View page = VStack(
        {Text("a").preference<TokensKey>({"a"}), HStack({Text("plain"), makeView<Tail>(&shown, &innerReports)})})
                    .onPreferenceChange<TokensKey>([r](const std::vector<std::string>& v) { r->push_back(v); });
    ViewHost host(page, {300, 300});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back(), (std::vector<std::string>{"a"}));

    const std::vector<std::vector<std::string>> expected{{"a", "x"}, {"a", "x", "y"}, {"a", "x"}, {"a"}};
    const int steps[] = {1, 2, 1, 0};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i]);
        shown.set(steps[i]);
        ASSERT_TRUE(pumpUntilIdle(host));
        EXPECT_EQ(reports.back(), expected[i]);
    }
    EXPECT_EQ(reports.size(), 5u);
    ASSERT_EQ(innerReports.size(), 1u); // only while its subtree was there
    EXPECT_EQ(innerReports.back(), (std::vector<std::string>{"y"}));
    // Back again: the reader inside is found anew.
    shown.set(2);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(reports.back(), (std::vector<std::string>{"a", "x", "y"}));
    EXPECT_EQ(innerReports.size(), 2u);
}
