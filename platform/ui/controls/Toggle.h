#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"

namespace platform::ui {

class BodyContext;

// What a toggle style draws from: the label, the state and the way to flip it.
struct ToggleStyleConfiguration {
    View label;
    bool isOn = false;
    bool isEnabled = true;
    // Flips the state (through the toggle's binding), with the standard animation.
    std::function<void()> toggle;
    // The state itself, for a style that writes it in a transaction of its own.
    Binding<bool> isOnBinding = Binding<bool>::constant(false);
};

// The look of a toggle; like a button style, its body is a view of its own.
class ToggleStyle {
public:
    virtual ~ToggleStyle() = default;
    virtual View makeBody(const ToggleStyleConfiguration& configuration, BodyContext& context) const = 0;
    virtual std::string name() const = 0;

    // The label, then a switch: a green capsule with the knob on the right when on, a grey one
    // with the knob on the left when off. A tap anywhere on the row flips it.
    static std::shared_ptr<const ToggleStyle> switchStyle();
    // A box with a tick before the label.
    static std::shared_ptr<const ToggleStyle> checkbox();
    static std::shared_ptr<const ToggleStyle> automatic() { return switchStyle(); }
};

// An on/off switch bound to a Boolean. A tap flips the bound value (animated with the standard
// animation); a disabled toggle takes no taps.
class Toggle : public View {
public:
    Toggle(View label, Binding<bool> isOn);
    Toggle(std::string title, Binding<bool> isOn);
};

View toggleStyle(const View& view, std::shared_ptr<const ToggleStyle> style);

struct ToggleStyleKey {
    using Value = std::shared_ptr<const ToggleStyle>;
    static constexpr const char* name = "toggleStyle";
    static Value defaultValue() { return ToggleStyle::automatic(); }
};

} // namespace platform::ui
