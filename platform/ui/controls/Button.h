#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/description/ButtonRole.h"
#include "platform/ui/description/View.h"

namespace platform::ui {

class BodyContext;

// What a button style draws from: the button's label, whether it is pressed now, its role and
// whether it takes input.
struct ButtonStyleConfiguration {
    View label;
    bool isPressed = false;
    ButtonRole role = ButtonRole::none;
    bool isEnabled = true;
};

// The look of a button. makeBody runs as the body of a view of its own, so a style can keep
// state (`context.state`) for as long as the button keeps its identity and react to the pressed
// flag changing (onChange, withAnimation).
class ButtonStyle {
public:
    virtual ~ButtonStyle() = default;
    virtual View makeBody(const ButtonStyleConfiguration& configuration, BodyContext& context) const = 0;
    // The name the description prints.
    virtual std::string name() const = 0;

    // The label as it is, dimmed while pressed.
    static std::shared_ptr<const ButtonStyle> plain();
    // The label on a light rounded panel that darkens while pressed.
    static std::shared_ptr<const ButtonStyle> bordered();
    // The label in the accent colour, dimmed while pressed.
    static std::shared_ptr<const ButtonStyle> borderless();
    // The label in the link colour, dimmed while pressed.
    static std::shared_ptr<const ButtonStyle> link();
    // The runtime's default: bordered.
    static std::shared_ptr<const ButtonStyle> automatic();
};

// A button: the label takes presses over its whole frame; the action runs once when a press is
// released over it, however long it was held (a drag that scrolls cancels it). The style in the
// environment (buttonStyle(), default automatic) draws it and sees whether it is pressed. A
// disabled button (disabled() here or around it) never runs its action and is drawn dimmed.
class Button : public View {
public:
    Button(View label, std::function<void()> action, ButtonRole role = ButtonRole::none);
    Button(std::string title, std::function<void()> action, ButtonRole role = ButtonRole::none);
};

// The view with the buttons inside it drawn by `style`.
View buttonStyle(const View& view, std::shared_ptr<const ButtonStyle> style);

struct ButtonStyleKey {
    using Value = std::shared_ptr<const ButtonStyle>;
    static constexpr const char* name = "buttonStyle";
    static Value defaultValue() { return ButtonStyle::automatic(); }
};

} // namespace platform::ui
