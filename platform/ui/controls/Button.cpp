#include "platform/ui/controls/Button.h"

#include "platform/ui/controls/StyledBody.h"
#include "platform/ui/controls/Tint.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"

namespace platform::ui {

namespace {

constexpr double pressedOpacity = 0.55;
constexpr double disabledOpacity = 0.4;

View dimmed(const View& view, const ButtonStyleConfiguration& c)
{
    if (!c.isEnabled) {
        return view.opacity(disabledOpacity);
    }
    return c.isPressed ? view.opacity(pressedOpacity) : view;
}

View tinted(const View& label, ButtonRole role, std::optional<Color> color)
{
    if (role == ButtonRole::destructive) {
        return label.foregroundColor(Color::red());
    }
    return color ? label.foregroundColor(color) : label;
}

struct PlainStyle : ButtonStyle {
    View makeBody(const ButtonStyleConfiguration& c, BodyContext&) const override
    {
        return dimmed(tinted(c.label, c.role, std::nullopt), c);
    }
    std::string name() const override { return "PlainButtonStyle"; }
};

struct BorderlessStyle : ButtonStyle {
    View makeBody(const ButtonStyleConfiguration& c, BodyContext& context) const override
    {
        return dimmed(tinted(c.label, c.role, tintOf(context)), c);
    }
    std::string name() const override { return "BorderlessButtonStyle"; }
};

struct LinkStyle : ButtonStyle {
    View makeBody(const ButtonStyleConfiguration& c, BodyContext&) const override
    {
        return dimmed(tinted(c.label, c.role, Color::blue()), c);
    }
    std::string name() const override { return "LinkButtonStyle"; }
};

struct BorderedStyle : ButtonStyle {
    View makeBody(const ButtonStyleConfiguration& c, BodyContext&) const override
    {
        Color panel = c.isPressed ? Color::adaptive(Color::gray(0.76), Color::gray(0.42))
                                  : Color::adaptive(Color::gray(0.89), Color::gray(0.3));
        View look = tinted(c.label, c.role, std::nullopt)
                        .padding(EdgeInsets{6, 14, 6, 14})
                        .background(ShapeView(Shape::roundedRectangle(7, RoundedCornerStyle::continuous)).fill(panel));
        return c.isEnabled ? look : look.opacity(disabledOpacity);
    }
    std::string name() const override { return "BorderedButtonStyle"; }
};

struct ButtonBody : Component {
    View label;
    std::function<void()> action;
    ButtonRole role;
    ButtonBody(View l, std::function<void()> a, ButtonRole r)
        : label(std::move(l))
        , action(std::move(a))
        , role(r)
    {
    }
    View body(BodyContext& context) const override
    {
        auto pressed = context.state<bool>(false);
        bool enabled = !context.environment<DisabledKey>();
        auto style = context.environment<ButtonStyleKey>();
        if (!style) {
            style = ButtonStyle::automatic();
        }
        bool isPressed = *pressed && enabled;
        View look = makeView<StyledBody<ButtonStyle, ButtonStyleConfiguration>>(
            style, ButtonStyleConfiguration{label, isPressed, role, enabled}, isPressed ? "isPressed: true" : "");
        return look.contentShape(Shape::rectangle())
            .onPressGesture(action, [pressed](bool p) { pressed.set(p); })
            .accessibilityAddTraits("isButton")
            .accessibilityRole(AccessibilityRole::button);
    }
    std::string name() const override { return "Button"; }
    std::string arguments() const override { return role == ButtonRole::none ? "" : "role: " + toString(role); }
};

} // namespace

std::shared_ptr<const ButtonStyle> ButtonStyle::plain()
{
    static const auto style = std::make_shared<const PlainStyle>();
    return style;
}

std::shared_ptr<const ButtonStyle> ButtonStyle::bordered()
{
    static const auto style = std::make_shared<const BorderedStyle>();
    return style;
}

std::shared_ptr<const ButtonStyle> ButtonStyle::borderless()
{
    static const auto style = std::make_shared<const BorderlessStyle>();
    return style;
}

std::shared_ptr<const ButtonStyle> ButtonStyle::link()
{
    static const auto style = std::make_shared<const LinkStyle>();
    return style;
}

std::shared_ptr<const ButtonStyle> ButtonStyle::automatic()
{
    return bordered();
}

Button::Button(View label, std::function<void()> action, ButtonRole role)
    : View(makeView<ButtonBody>(std::move(label), std::move(action), role))
{
}

Button::Button(std::string title, std::function<void()> action, ButtonRole role)
    : Button(Text(std::move(title)), std::move(action), role)
{
}

View buttonStyle(const View& view, std::shared_ptr<const ButtonStyle> style)
{
    return view.environment<ButtonStyleKey>(std::move(style));
}

} // namespace platform::ui
