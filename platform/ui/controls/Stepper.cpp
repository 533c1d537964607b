#include "platform/ui/controls/Stepper.h"

#include <cmath>
#include <memory>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"

namespace platform::ui {

namespace {

constexpr double firstRepeat = 0.5;
constexpr double repeatInterval = 0.1;

// The presses of one stepper: each press has a generation, so the repeats of an ended press stop.
struct Repeater {
    int generation = 0;
};

// Held down, a press repeats on the dispatch clock until it ends (its generation moves on).
void repeatWhileHeld(const std::shared_ptr<Repeater>& repeater, int generation,
    const std::function<void(double)>& change, double direction, double delay)
{
    std::weak_ptr<Repeater> weak = repeater;
    DispatchQueue::main().asyncAfter(delay, [weak, generation, change, direction] {
        auto r = weak.lock();
        if (!r || r->generation != generation) {
            return;
        }
        change(direction);
        repeatWhileHeld(r, generation, change, direction, repeatInterval);
    });
}

struct StepperBody : Component {
    View label;
    Binding<double> value;
    double minimum;
    double maximum;
    double step;
    std::function<void(bool)> onEditingChanged;

    StepperBody(View l, Binding<double> v, double lo, double hi, double s, std::function<void(bool)> e)
        : label(std::move(l))
        , value(std::move(v))
        , minimum(lo)
        , maximum(hi)
        , step(s)
        , onEditingChanged(std::move(e))
    {
    }

    View body(BodyContext& context) const override
    {
        if (value.changes()) {
            context.dependOn(value.changes());
        }
        auto repeater = context.state<std::shared_ptr<Repeater>>(std::make_shared<Repeater>());
        bool enabled = !context.environment<DisabledKey>();
        double current = value.get();
        bool canLower = current > minimum;
        bool canRaise = current < maximum;

        auto binding = value;
        double lo = minimum, hi = maximum, by = finiteOr(step, 0.0);
        auto change = [binding, lo, hi, by](double direction) {
            double v = binding.get();
            double next = direction > 0 ? std::min(hi, v + by) : std::max(lo, v - by);
            if (direction > 0 ? v < hi : v > lo) {
                binding.set(next);
            }
        };
        auto report = onEditingChanged;
        std::shared_ptr<Repeater> shared = *repeater;
        auto pressing = [change, report, shared](double direction) {
            return [change, report, shared, direction](bool pressed) {
                int generation = ++shared->generation;
                if (report) {
                    report(pressed);
                }
                if (pressed) {
                    change(direction);
                    repeatWhileHeld(shared, generation, change, direction, firstRepeat);
                }
            };
        };
        auto half = [&](const char* symbol, double direction, bool possible, const char* id) {
            View face = Text(symbol)
                            .font(Font::system(20, FontWeight::medium))
                            .frame(44, 32)
                            .opacity(possible ? 1 : 0.3)
                            .contentShape(Shape::rectangle())
                            .onPressGesture([] {}, pressing(direction))
                            .id(id);
            return face.disabled(!possible);
        };
        View buttons = HStack(VerticalAlignment::center, 0,
            {half("−", -1, canLower, "decrement"), Divider().frame(std::nullopt, 20),
                half("+", 1, canRaise, "increment")})
                           .background(ShapeView(Shape::roundedRectangle(8, RoundedCornerStyle::continuous))
                                           .fill(Color::adaptive(Color::gray(0.9), Color::gray(0.25))));
        View stepper = HStack(VerticalAlignment::center, 8, {label, Spacer(), buttons})
                           .accessibilityValue(formatNumber(current))
                           .accessibilityAddTraits("isAdjustable")
                           .accessibilityRole(AccessibilityRole::spinButton);
        return enabled ? stepper : stepper.opacity(0.4);
    }
    std::string name() const override { return "Stepper"; }
    std::string arguments() const override
    {
        return "in: " + formatNumber(minimum) + "..." + formatNumber(maximum) + ", step: " + formatNumber(step);
    }
};

} // namespace

Stepper::Stepper(View label, Binding<double> value, double minimum, double maximum, double step,
    std::function<void(bool)> onEditingChanged)
    : View(
        makeView<StepperBody>(std::move(label), std::move(value), minimum, maximum, step, std::move(onEditingChanged)))
{
}

Stepper::Stepper(std::string title, Binding<double> value, double minimum, double maximum, double step,
    std::function<void(bool)> onEditingChanged)
    : Stepper(Text(std::move(title)), std::move(value), minimum, maximum, step, std::move(onEditingChanged))
{
}

} // namespace platform::ui
