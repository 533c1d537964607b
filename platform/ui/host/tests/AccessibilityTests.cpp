// The accessibility tree: the attributes views record, exported in reading order.
#include <gtest/gtest.h>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/NavigationStack.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/Toggle.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using testsupport::ui::pumpUntilIdle;

TEST(Accessibility, TheTreeFollowsTheRecordedAttributes)
{
    std::string pin = "4711";
    ViewHost host(VStack({
                      Text("Phones").accessibilityAddTraits("isHeader"),
                      Image::placeholder({20, 20}).accessibilityLabel("Logo").accessibilityHint("The shop's sign"),
                      Button("Buy", [] {}).accessibilityIdentifier("buy"),
                      Toggle("Wi-Fi", Binding<bool>::constant(true)),
                      Slider(Binding<double>::constant(3), 0, 10, 1),
                      SecureField("PIN", Binding<std::string>([&] { return pin; }, [&](std::string v) { pin = v; })),
                      Text("Not for reading").accessibilityHidden(true),
                      Text("Hidden").hidden(),
                      View(Color::red()).frame(10, 10), // says nothing
                      HStack({Text("Price"), Text("$9")}).accessibilityElement(AccessibilityChildBehavior::combine),
                      // A control around a described row speaks the row's hint as well.
                      Button(HStack({Text("Details").accessibilityHint("Shows more"), Text("›")}), [] {}),
                      VStack({Text("second"), Text("first").accessibilitySortPriority(1)})
                          .accessibilityElement(AccessibilityChildBehavior::contain)
                          .accessibilityLabel("Steps"),
                      HStack({Text("gone")})
                          .accessibilityElement(AccessibilityChildBehavior::ignore)
                          .accessibilityLabel("Summary"),
                  }),
        {400, 800});
    AccessibilityNode tree = host.accessibilityTree();
    EXPECT_EQ(tree.description(),
        "window\n"
        "  label \"Phones\" [isHeader]\n"
        "  image \"Logo\" hint \"The shop's sign\"\n"
        "  button \"Buy\" [isButton] #buy\n"
        "  switch \"Wi-Fi\" value \"1\" [isToggle]\n"
        "  slider value \"3\" [isAdjustable]\n"
        "  secureTextBox \"PIN\"\n"
        "  group \"Price, $9\"\n"
        "  button \"Details, ›\" hint \"Shows more\" [isButton]\n"
        "  group \"Steps\"\n"
        "    label \"first\"\n"
        "    label \"second\"\n"
        "  group \"Summary\"\n");
    EXPECT_EQ(tree.description().find("4711"), std::string::npos);
    ASSERT_TRUE(tree.find("buy"));
    EXPECT_EQ(tree.find("buy")->frame, *host.frameWithAccessibilityIdentifier("buy"));
    EXPECT_EQ(tree.find("Logo")->role, AccessibilityRole::image);
}

TEST(Accessibility, OnlyTheTopPageAndWhatIsPresentedRead)
{
    std::vector<std::string> path{"Detail"};
    bool alert = true;
    View root = Text("Home page").navigationTitle("Home");
    ViewHost host(
        NavigationStack(Binding<std::vector<std::string>>([&] { return path; }, [&](auto v) { path = v; }), root,
            [&](const std::string& name) {
                return Text(name + " page")
                    .navigationTitle(name)
                    .alert(Text("Sure?"), Binding<bool>([&] { return alert; }, [&](bool v) { alert = v; }),
                        {{Text("Yes"), ButtonRole::none, {}}});
            }),
        {600, 400});
    pumpUntilIdle(host);
    std::string text = host.accessibilityTree().description();
    EXPECT_EQ(text.find("Home page"), std::string::npos) << text;
    EXPECT_NE(text.find("label \"Detail page\""), std::string::npos) << text;
    EXPECT_NE(text.find("heading \"Detail\""), std::string::npos) << text;
    EXPECT_NE(text.find("button \"Back\""), std::string::npos) << text;
    EXPECT_NE(text.find("  dialog\n    label \"Sure?\"\n    button \"Yes\""), std::string::npos) << text;
}

TEST(Accessibility, ActionsAreShownAndPerformable)
{
    int escapes = 0;
    int magicTaps = 0;
    View view = VStack({
        Text("Close").accessibilityAction(AccessibilityActionKind::escape, [&] { ++escapes; }),
        // An action makes a container one element; of two actions of a kind the outer one counts.
        HStack({Text("Price"), Text("$9")})
            .accessibilityAction(AccessibilityActionKind::magicTap, [&] { magicTaps += 10; })
            .accessibilityAction(AccessibilityActionKind::magicTap, [&] { ++magicTaps; })
            .accessibilityIdentifier("price"),
        View(Color::red()).frame(10, 10).accessibilityAction(AccessibilityActionKind::escape, [&] { ++escapes; }),
    });
    EXPECT_NE(view.description().find("accessibilityAction(escape)"), std::string::npos) << view.description();
    ViewHost host(view, {400, 400});
    AccessibilityNode tree = host.accessibilityTree();
    EXPECT_EQ(tree.description(),
        "window\n"
        "  label \"Close\" actions(escape)\n"
        "  group \"Price, $9\" #price actions(magicTap)\n"
        "  none actions(escape)\n");
    EXPECT_TRUE(tree.find("Close")->perform(AccessibilityActionKind::escape));
    EXPECT_FALSE(tree.find("Close")->perform(AccessibilityActionKind::magicTap));
    EXPECT_TRUE(tree.find("price")->perform(AccessibilityActionKind::magicTap));
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(magicTaps, 1);
}
