#include "platform/ui/controls/Slider.h"

#include <cmath>

#include "platform/ui/controls/Tint.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"

namespace platform::ui {

namespace {

constexpr double thumbSize = 24;
constexpr double trackHeight = 4;
constexpr double focusRingWidth = 3;

struct SliderBody : Component {
    Binding<double> value;
    double minimum;
    double maximum;
    std::optional<double> step;
    std::function<void(bool)> onEditingChanged;
    SliderLabels labels;

    SliderBody(Binding<double> bound, double low, double high, std::optional<double> stepSize,
        std::function<void(bool)> editingChanged, SliderLabels sliderLabels)
        : value(std::move(bound))
        , minimum(low)
        , maximum(high)
        , step(stepSize)
        , onEditingChanged(std::move(editingChanged))
        , labels(std::move(sliderLabels))
    {
    }

    double fractionOf(double v) const
    {
        double span = maximum - minimum;
        if (!(span > 0) || !std::isfinite(v)) {
            return 0;
        }
        return std::clamp((v - minimum) / span, 0.0, 1.0);
    }

    // A drag sets the value where it is along the track, the first move starting an edit.
    auto dragMove(const State<bool>& editing) const
    {
        return [binding = value, low = minimum, high = maximum, grid = step, report = onEditingChanged, editing](
                   const DragValue& drag) {
            if (!*editing) {
                editing.set(true);
                if (report) {
                    report(true);
                }
            }
            double width = drag.size.width;
            double along = width > 0 ? drag.location.x / width : 0;
            double next = sliderValue(along, low, high, grid);
            if (next != binding.get()) {
                binding.set(next);
            }
        };
    }

    View body(BodyContext& context) const override
    {
        if (value.changes()) {
            context.dependOn(value.changes());
        }
        auto editing = context.state<bool>(false);
        auto focused = context.state<bool>(false);
        bool enabled = !context.environment<DisabledKey>();
        double current = value.get();
        double fraction = fractionOf(current);

        auto moveTo = dragMove(editing);
        auto finish = [moveTo, report = onEditingChanged, editing](const DragValue& drag) {
            moveTo(drag);
            editing.set(false);
            if (report) {
                report(false);
            }
        };

        Color accent = tintOf(context);
        // With the keyboard focus the thumb wears a ring of the accent colour, as a focused control
        // does, so that the keys' target can be seen.
        View track = trackView(fraction, accent, *focused)
                         .frame(std::nullopt, thumbSize + 4)
                         .contentShape(Shape::rectangle())
                         .onDragGesture(moveTo, finish, 0);
        View slider = HStack(VerticalAlignment::center, 8,
            {labels.label, labels.minimumValueLabel, track.focusable(keyFocus(focused)), labels.maximumValueLabel});
        slider = slider.accessibilityValue(formatNumber(current))
                     .accessibilityAddTraits("isAdjustable")
                     .accessibilityRole(AccessibilityRole::slider);
        return enabled ? slider : slider.opacity(0.4);
    }

    // The track, filled in the accent colour up to the thumb; the thumb ringed while focused.
    static View trackView(double fraction, Color accent, bool ringed)
    {
        return GeometryReader([fraction, accent, ringed](const GeometryProxy& proxy) {
            double width = proxy.size.width;
            double travel = std::max(0.0, width - thumbSize);
            View thumb = ShapeView(Shape::circle())
                             .fill(Color::white())
                             .overlay(ShapeView(Shape::circle()).strokeBorder(Color::gray(0.75), 0.5))
                             .shadow(Color::black().opacity(0.2), 2, 0, 1)
                             .frame(thumbSize, thumbSize);
            if (ringed) {
                thumb = thumb.overlay(ShapeView(Shape::circle())
                                          .strokeBorder(accent, focusRingWidth)
                                          .frame(thumbSize + 2 * focusRingWidth, thumbSize + 2 * focusRingWidth)
                                          .id("focusRing"));
            }
            return ZStack(Alignment::leading(),
                {ShapeView(Shape::capsule())
                        .fill(Color::adaptive(Color::gray(0.85), Color::gray(0.3)))
                        .frame(width, trackHeight),
                    ShapeView(Shape::capsule()).fill(accent).frame(thumbSize / 2 + travel * fraction, trackHeight),
                    thumb.id("thumb").offset(travel * fraction, 0)});
        });
    }

    // The arrow keys step the value by its step (a hundredth of the range without one), the page
    // keys by a tenth, Home and End to the ends; each step is reported as an edit of its own.
    FocusableModifier keyFocus(const State<bool>& focused) const
    {
        auto keyStep = [binding = value, low = minimum, high = maximum, grid = step, report = onEditingChanged](
                           double direction, double amount) {
            double span = high - low;
            double by = amount > 0 ? amount : (grid && *grid > 0 ? *grid : span / 100);
            double next = std::clamp(binding.get() + direction * by, std::min(low, high), std::max(low, high));
            if (report) {
                report(true);
            }
            binding.set(sliderValue(span > 0 ? (next - low) / span : 0, low, high, grid));
            if (report) {
                report(false);
            }
        };
        FocusableModifier focus;
        focus.onFocusChange = [focused](bool now) { focused.set(now); };
        focus.onKey = [keyStep, low = minimum, high = maximum](const KeyStroke& key) {
            double span = high - low;
            if (key.key == "Left" || key.key == "Down") {
                keyStep(-1, 0);
            } else if (key.key == "Right" || key.key == "Up") {
                keyStep(1, 0);
            } else if (key.key == "Page_Down") {
                keyStep(-1, span / 10);
            } else if (key.key == "Page_Up") {
                keyStep(1, span / 10);
            } else if (key.key == "Home") {
                keyStep(-1, span);
            } else if (key.key == "End") {
                keyStep(1, span);
            } else {
                return false;
            }
            return true;
        };
        return focus;
    }

    std::string name() const override { return "Slider"; }
    std::string arguments() const override
    {
        std::string text = "in: " + formatNumber(minimum) + "..." + formatNumber(maximum);
        return step ? text + ", step: " + formatNumber(*step) : text;
    }
};

} // namespace

double sliderValue(double fraction, double minimum, double maximum, std::optional<double> step)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || maximum < minimum) {
        return std::isfinite(minimum) ? minimum : 0;
    }
    double f = std::clamp(finiteOr(fraction, 0.0), 0.0, 1.0);
    double value = minimum + f * (maximum - minimum);
    if (step && *step > 0 && std::isfinite(*step)) {
        value = minimum + std::round((value - minimum) / *step) * *step;
        // The last step may not reach the maximum exactly; the range still holds.
        if (value > maximum) {
            value -= *step;
        }
    }
    return std::clamp(value, minimum, maximum);
}

Slider::Slider(Binding<double> value, double minimum, double maximum, std::optional<double> step,
    std::function<void(bool)> onEditingChanged, SliderLabels labels)
    : View(
        makeView<SliderBody>(std::move(value), minimum, maximum, step, std::move(onEditingChanged), std::move(labels)))
{
}

} // namespace platform::ui
