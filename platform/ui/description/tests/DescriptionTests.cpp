#include <gtest/gtest.h>

#include <type_traits>
#include <variant>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/graphics/Transition.h"

using namespace platform::ui;

namespace {

struct HighlightKey {
    using Value = bool;
    static constexpr const char* name = "highlight";
    static bool defaultValue() { return false; }
};

struct TokensKey {
    using Value = std::vector<std::string>;
    static constexpr const char* name = "tokens";
    static Value defaultValue() { return {}; }
    static void reduce(Value& value, Value next) { value.insert(value.end(), next.begin(), next.end()); }
};

} // namespace

TEST(Description, PrintsAnIndentedTreeOutermostModifierFirst)
{
    View view = VStack(HorizontalAlignment::leading, 8,
        {
            View(Color::rgb(1, 0, 0)).frame(100, 50),
            Text("Hello"),
            Spacer(),
        })
                    .padding(10)
                    .frame(400, 300);
    EXPECT_EQ(view.description(),
        "frame(width: 400, height: 300, alignment: center)\n"
        "  padding(top: 10, leading: 10, bottom: 10, trailing: 10)\n"
        "    VStack(alignment: leading, spacing: 8)\n"
        "      frame(width: 100, height: 50, alignment: center)\n"
        "        Color(#ff0000)\n"
        "      Text(\"Hello\")\n"
        "      Spacer()\n");
}

TEST(Description, ModifierOrderShowsInTheTree)
{
    View text = Text("A");
    View paddedThenFilled = text.padding(8).background(Color::rgb(0, 0, 1));
    View filledThenPadded = text.background(Color::rgb(0, 0, 1)).padding(8);
    EXPECT_EQ(paddedThenFilled.description(),
        "background(alignment: center)\n"
        "  padding(top: 8, leading: 8, bottom: 8, trailing: 8)\n"
        "    Text(\"A\")\n"
        "  [background] Color(#0000ff)\n");
    EXPECT_EQ(filledThenPadded.description(),
        "padding(top: 8, leading: 8, bottom: 8, trailing: 8)\n"
        "  background(alignment: center)\n"
        "    Text(\"A\")\n"
        "    [background] Color(#0000ff)\n");
}

TEST(Description, ModifiersAreRecordsOfNameAndArguments)
{
    struct Case {
        View view;
        std::string line;
    };
    View v = EmptyView();
    const Case cases[] = {
        {v.frame(FrameBounds{.minWidth = 10, .maxWidth = infinity}, Alignment::topLeading()),
            "frame(minWidth: 10, maxWidth: inf, alignment: topLeading)"},
        {v.frame(std::nullopt, 20), "frame(height: 20, alignment: center)"},
        {v.containerRelativeFrame(AxisSet::onlyHorizontal(), 3, 2, 10),
            "containerRelativeFrame(horizontal, count: 3, span: 2, spacing: 10, alignment: center)"},
        {v.offset(3, -4), "offset(x: 3, y: -4)"},
        {v.foregroundColor(Color::white()), "foregroundStyle(#ffffff)"},
        {v.font(Font::title().bold()), "font(system(title, weight: bold))"},
        {v.opacity(0.5), "opacity(0.5)"},
        {v.clipShape(Shape::roundedRectangle(12, RoundedCornerStyle::continuous)),
            "clipShape(RoundedRectangle(cornerRadius: 12, style: continuous))"},
        {v.cornerRadius(6), "cornerRadius(6, antialiased: true)"},
        {v.shadow(Color::black().opacity(0.5), 4, 0, 2), "shadow(color: #00000080, radius: 4, x: 0, y: 2)"},
        {v.blur(3), "blur(radius: 3, opaque: false)"},
        {v.rotationEffect(Angle::fromDegrees(45), UnitPoint::topLeading()),
            "rotationEffect(degrees: 45, anchor: topLeading)"},
        {v.scaleEffect(2), "scaleEffect(x: 2, y: 2, anchor: center)"},
        {v.zIndex(1), "zIndex(1)"},
        {v.layoutPriority(2), "layoutPriority(2)"},
        {v.fixedSize(false, true), "fixedSize(horizontal: false, vertical: true)"},
        {v.aspectRatio(std::nullopt, ContentMode::fill), "aspectRatio(nil, contentMode: fill)"},
        {v.hidden(), "hidden()"},
        {v.disabled(), "disabled(true)"},
        {v.id("hero"), "id(\"hero\")"},
        {v.onTapGesture([] {}, 2), "onTapGesture(count: 2)"},
        {v.onLongPressGesture([] {}), "onLongPressGesture(minimumDuration: 0.5, maximumDistance: 10)"},
        {v.onAppear([] {}), "onAppear()"},
        {v.onReceive("actionPublisher", {}, {}), "onReceive(actionPublisher)"},
        {v.environment<HighlightKey>(true), "environment(highlight: true)"},
        {v.preference<TokensKey>({"a", "b"}), "preference(key: tokens, value: [\"a\", \"b\"])"},
        {v.onPreferenceChange<TokensKey>([](const auto&) {}), "onPreferenceChange(tokens)"},
        {v.accessibilityLabel("Close"), "accessibilityLabel(\"Close\")"},
        {v.accessibilityHidden(true), "accessibilityHidden(true)"},
        {v.accessibilityElement(AccessibilityChildBehavior::combine), "accessibilityElement(children: combine)"},
        {v.lineLimit(2), "lineLimit(2)"},
        {v.lineLimit(std::nullopt), "lineLimit(nil)"},
        {v.multilineTextAlignment(TextAlignment::center), "multilineTextAlignment(center)"},
        {v.minimumScaleFactor(0.5), "minimumScaleFactor(0.5)"},
        {v.ignoresSafeArea(), "ignoresSafeArea(edges: all)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.view.description(), c.line + "\n  EmptyView()\n");
    }
    View framed = View().frame(100, 50);
    const Modifier& frame = framed.node().as<ModifiedPayload>().modifier;
    EXPECT_EQ(frame.name(), "frame");
    EXPECT_EQ(frame.arguments(), (std::vector<Argument>{{"width", "100"}, {"height", "50"}, {"alignment", "center"}}));
    ASSERT_NE(frame.as<FrameModifier>(), nullptr);
    EXPECT_EQ(frame.as<FrameModifier>()->width, 100);
}

TEST(Description, PrimitivesPrintTheirArguments)
{
    Text styled = Text("Sale ").bold() + Text("50%").foregroundColor(Color::rgb(1, 0, 0)).italic();
    EXPECT_EQ(styled.description(), "Text((\"Sale \", weight: bold) + (\"50%\", italic, foregroundColor: #ff0000))\n");
    // An attribute of the whole text reaches only the runs that do not set it.
    Text whole = styled.foregroundColor(Color::rgb(0, 0, 1));
    EXPECT_EQ(whole.runs()[0].color(), Color::rgb(0, 0, 1));
    EXPECT_EQ(whole.runs()[1].color(), Color::rgb(1, 0, 0));
}

TEST(Description, ARunHoldsOnlyTheAttributesItSets)
{
    // A run is its string and a pointer: no record while it sets nothing.
    EXPECT_LE(sizeof(TextRun), sizeof(std::string) + sizeof(std::shared_ptr<const TextAttributes>));
    const Text plain = Text("a") + Text("b");
    for (const auto& run : plain.runs()) {
        EXPECT_EQ(run.attributeRecord(), nullptr);
        EXPECT_EQ(run.color(), std::nullopt);
        EXPECT_EQ(run.underline(), std::nullopt);
    }

    // The runs of one text given an attribute share one record; the text it came from keeps none.
    const Text red = plain.foregroundColor(Color::rgb(1, 0, 0));
    ASSERT_NE(red.runs()[0].attributeRecord(), nullptr);
    EXPECT_EQ(red.runs()[0].attributeRecord(), red.runs()[1].attributeRecord());
    EXPECT_EQ(plain.runs()[0].attributeRecord(), nullptr);
    // Runs with records of their own still share by what they held: the bold run and the plain one
    // get different records.
    const Text mixed = (Text("x").bold() + Text("y")).italic();
    EXPECT_NE(mixed.runs()[0].attributeRecord(), mixed.runs()[1].attributeRecord());
    EXPECT_EQ(mixed.runs()[0].weight(), FontWeight::bold);
    EXPECT_EQ(mixed.runs()[1].weight(), std::nullopt);
    EXPECT_EQ(mixed.runs()[1].italic(), true);

    // Setting an attribute gives the run a new record and leaves its copies as they were; clearing
    // the last one drops the record.
    TextRun run("x");
    run.setUnderline(TextDecoration{true, Color::rgb(0, 0, 1)});
    const TextRun copy = run;
    run.setKerning(2);
    EXPECT_EQ(copy.kerning(), std::nullopt);
    EXPECT_EQ(run.kerning(), 2);
    EXPECT_EQ(run.underline(), (TextDecoration{true, Color::rgb(0, 0, 1)}));
    run.setKerning(std::nullopt);
    run.setUnderline(std::nullopt);
    EXPECT_EQ(run.attributeRecord(), nullptr);
    run.setAttributes(std::make_shared<const TextAttributes>());
    EXPECT_EQ(run.attributeRecord(), nullptr);
}

TEST(Description, RunsAndTextsCompareByValue)
{
    // Equal attributes in separate records are equal: the runtime compares a text's description
    // with the last one to decide whether to lay it out again.
    TextRun a("x"), b("x");
    a.setTracking(1.5);
    b.setTracking(1.5);
    EXPECT_NE(a.attributeRecord(), b.attributeRecord());
    EXPECT_EQ(a, b);
    EXPECT_EQ(Text("x").italic().node().as<TextPayload>(), Text("x").italic().node().as<TextPayload>());

    struct Case {
        const char* name;
        Text other;
    };
    const Text base = Text("x").foregroundColor(Color::rgb(1, 0, 0)).italic();
    const std::vector<Case> differing = {
        {"string", Text("y").foregroundColor(Color::rgb(1, 0, 0)).italic()},
        {"colour", Text("x").foregroundColor(Color::rgb(0, 1, 0)).italic()},
        {"attribute left out", Text("x").foregroundColor(Color::rgb(1, 0, 0))},
        {"attribute added", Text("x").foregroundColor(Color::rgb(1, 0, 0)).italic().strikethrough()},
        {"italic off", Text("x").foregroundColor(Color::rgb(1, 0, 0)).italic(false)},
        {"base font", Text("x").foregroundColor(Color::rgb(1, 0, 0)).italic().baseFont(Font::system(12))},
    };
    for (const auto& c : differing) {
        EXPECT_FALSE(base.node().as<TextPayload>() == c.other.node().as<TextPayload>()) << c.name;
    }
    // An attribute set to no value is the same as one never set.
    TextRun cleared("x");
    cleared.setColor(Color::rgb(1, 0, 0));
    cleared.setColor(std::nullopt);
    EXPECT_EQ(cleared, TextRun("x"));

    EXPECT_EQ(Image::file("/x/logo.png").resizable().description(), "Image(file: \"/x/logo.png\", resizable)\n");
    EXPECT_EQ(Image::symbol("globe").description(), "Image(systemName: \"globe\")\n");
    EXPECT_EQ(Image::data({1, 2, 3}, "qr").renderingMode(ImageRenderingMode::templateImage).description(),
        "Image(data: \"qr\", 3 bytes, renderingMode: template)\n");
    EXPECT_EQ(
        ShapeView(Shape::capsule()).fill(Color::white()).description(), "Capsule(style: circular).fill(#ffffff)\n");
    EXPECT_EQ(ShapeView(Shape::circle()).strokeBorder(Color::black(), 2).description(),
        "Circle().strokeBorder(#000000, lineWidth: 2)\n");
    EXPECT_EQ(View(Shape::rectangle()).description(), "Rectangle()\n");
    EXPECT_EQ(Spacer(20).description(), "Spacer(minLength: 20)\n");

    std::vector<std::string> names{"a", "b"};
    View list = LazyVStack(HorizontalAlignment::center, 0, {.sectionHeaders = true},
        {Section(Text("Header"),
            {ForEach(
                names, [](const std::string& n) { return n; }, [](const std::string& n) { return Text(n); })})});
    EXPECT_EQ(list.description(),
        "LazyVStack(alignment: center, spacing: 0, pinnedViews: [sectionHeaders])\n"
        "  Section\n"
        "    [header] Text(\"Header\")\n"
        "    ForEach(count: 2)\n"
        "      [id: \"a\"] Text(\"a\")\n"
        "      [id: \"b\"] Text(\"b\")\n");

    View grid = LazyVGrid({GridItem::fixed(100), GridItem::adaptive(50).withSpacing(4)}, {Divider()});
    EXPECT_EQ(grid.description(),
        "LazyVGrid(columns: [fixed(100), adaptive(minimum: 50, maximum: inf, spacing: 4)], alignment: center)\n"
        "  Divider()\n");
    EXPECT_EQ(ScrollView(EmptyView(), AxisSet::both(), false).description(),
        "ScrollView([horizontal, vertical], showsIndicators: false)\n  EmptyView()\n");
    EXPECT_EQ(ViewThatFits({EmptyView()}, AxisSet::onlyHorizontal()).description(),
        "ViewThatFits(in: horizontal)\n  EmptyView()\n");
    EXPECT_EQ(ZStack(Alignment::bottomTrailing(), {}).description(), "ZStack(alignment: bottomTrailing)\n");
    EXPECT_EQ(AnyView(Text("x")).description(), "AnyView\n  Text(\"x\")\n");
}

namespace {
struct Badge : Component {
    int count = 0;
    explicit Badge(int c)
        : count(c)
    {
    }
    View body(BodyContext&) const override { return Text(std::to_string(count)); }
    std::string arguments() const override { return "count: " + std::to_string(count); }
};
} // namespace

TEST(Description, ComponentsPrintTheirNameUntilEvaluated)
{
    EXPECT_EQ(makeView<Badge>(3).padding(2).description(),
        "padding(top: 2, leading: 2, bottom: 2, trailing: 2)\n  Badge(count: 3)\n");
}

TEST(Description, NodesAndModifiersReadBackOnlyTheirOwnKind)
{
    // A node holds only its own payload; asking for another kind fails as a variant would.
    const View text = Text("Hello");
    EXPECT_EQ(text.node().as<TextPayload>().runs.front().string, "Hello");
    EXPECT_THROW((void)text.node().as<StackPayload>(), std::bad_variant_access);
    EXPECT_THROW((void)text.node().as<ModifiedPayload>(), std::bad_variant_access);

    // The large kinds kept behind a pointer read back like the others, and copies share them.
    const View faded = text.transition(Transition::opacity());
    const View presenting = text.sheet(Binding<bool>::constant(true), [] { return View(Text("Panel")); });
    const Modifier& transition = faded.node().as<ModifiedPayload>().modifier;
    const Modifier& sheet = presenting.node().as<ModifiedPayload>().modifier;
    EXPECT_EQ(transition.name(), "transition");
    EXPECT_EQ(sheet.name(), "sheet");
    ASSERT_NE(transition.as<TransitionModifier>(), nullptr);
    ASSERT_NE(sheet.as<PresentationModifier>(), nullptr);
    EXPECT_EQ(transition.as<PresentationModifier>(), nullptr);
    EXPECT_EQ(sheet.as<TransitionModifier>(), nullptr);
    EXPECT_EQ(sheet.as<PresentationModifier>()->kind, PresentationKind::sheet);
    EXPECT_TRUE(sheet.as<PresentationModifier>()->isPresented());
    EXPECT_NE(transition.index(), sheet.index());
    const Modifier copy = sheet;
    EXPECT_EQ(copy.as<PresentationModifier>(), sheet.as<PresentationModifier>());
    EXPECT_EQ(
        sheet.visit([](const auto& m) { return std::is_same_v<std::decay_t<decltype(m)>, PresentationModifier>; }),
        true);
}
