#include "platform/ui/controls/Toggle.h"

#include "platform/ui/controls/StyledBody.h"
#include "platform/ui/controls/Tint.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Transaction.h"

namespace platform::ui {

namespace {

struct SwitchStyle : ToggleStyle {
    View makeBody(const ToggleStyleConfiguration& c, BodyContext&) const override
    {
        Color track = c.isOn ? Color::green() : Color::adaptive(Color::gray(0.86), Color::gray(0.28));
        View knob = ShapeView(Shape::circle())
                        .fill(Color::white())
                        .frame(27, 27)
                        .shadow(Color::black().opacity(0.25), 1, 0, 1)
                        .id("knob");
        View control = ShapeView(Shape::capsule())
                           .fill(track)
                           .frame(51, 31)
                           .overlay(knob.padding(2), c.isOn ? Alignment::trailing() : Alignment::leading());
        View row = HStack(VerticalAlignment::center, 8, {c.label, Spacer(), control});
        row = row.contentShape(Shape::rectangle()).onTapGesture(c.toggle);
        return c.isEnabled ? row : row.opacity(0.4);
    }
    std::string name() const override { return "SwitchToggleStyle"; }
};

struct CheckboxStyle : ToggleStyle {
    View makeBody(const ToggleStyleConfiguration& c, BodyContext& context) const override
    {
        Shape box = Shape::roundedRectangle(4, RoundedCornerStyle::continuous);
        View mark = c.isOn ? View(Text("✓").foregroundColor(Color::white()).font(Font::system(14, FontWeight::bold)))
                           : View();
        View square = ShapeView(box)
                          .fill(c.isOn ? tintOf(context) : Color::systemBackground())
                          .overlay(ShapeView(box).strokeBorder(Color::gray(0.6), c.isOn ? 0 : 1))
                          .overlay(mark)
                          .frame(20, 20);
        View row = HStack(VerticalAlignment::center, 8, {square, c.label});
        row = row.contentShape(Shape::rectangle()).onTapGesture(c.toggle);
        return c.isEnabled ? row : row.opacity(0.4);
    }
    std::string name() const override { return "CheckboxToggleStyle"; }
};

struct ToggleBody : Component {
    View label;
    Binding<bool> isOn;
    ToggleBody(View l, Binding<bool> b)
        : label(std::move(l))
        , isOn(std::move(b))
    {
    }
    View body(BodyContext& context) const override
    {
        if (isOn.changes()) {
            context.dependOn(isOn.changes());
        }
        bool on = isOn.get();
        bool enabled = !context.environment<DisabledKey>();
        auto style = context.environment<ToggleStyleKey>();
        if (!style) {
            style = ToggleStyle::automatic();
        }
        auto binding = isOn;
        auto flip = [binding] { withAnimation([&] { binding.set(!binding.get()); }); };
        return makeView<StyledBody<ToggleStyle, ToggleStyleConfiguration>>(
            style, ToggleStyleConfiguration{label, on, enabled, flip, binding}, on ? "isOn: true" : "isOn: false")
            .accessibilityValue(on ? "1" : "0")
            .accessibilityAddTraits("isToggle")
            .accessibilityRole(
                style == ToggleStyle::checkbox() ? AccessibilityRole::checkbox : AccessibilityRole::switchControl);
    }
    std::string name() const override { return "Toggle"; }
};

} // namespace

std::shared_ptr<const ToggleStyle> ToggleStyle::switchStyle()
{
    static const auto style = std::make_shared<const SwitchStyle>();
    return style;
}

std::shared_ptr<const ToggleStyle> ToggleStyle::checkbox()
{
    static const auto style = std::make_shared<const CheckboxStyle>();
    return style;
}

Toggle::Toggle(View label, Binding<bool> isOn)
    : View(makeView<ToggleBody>(std::move(label), std::move(isOn)))
{
}

Toggle::Toggle(std::string title, Binding<bool> isOn)
    : Toggle(Text(std::move(title)), std::move(isOn))
{
}

View toggleStyle(const View& view, std::shared_ptr<const ToggleStyle> style)
{
    return view.environment<ToggleStyleKey>(std::move(style));
}

} // namespace platform::ui
