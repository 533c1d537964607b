#pragma once

#include <functional>
#include <optional>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"

namespace platform::ui {

// What a slider shows besides its track.
struct SliderLabels {
    View label;
    View minimumValueLabel;
    View maximumValueLabel;
};

// A thumb on a track for a number between `minimum` and `maximum`, in steps of `step` when one
// is given (above 0). A press on the track moves the thumb there and a drag follows the pointer:
// the value is the pointer's place along the track, rounded to the step and kept within the
// range. With the keyboard focus, Left/Down and Right/Up move it by a step (or 1 % of the range),
// Page_Down/Page_Up by a tenth, Home/End to the ends. `onEditingChanged` hears true when a drag
// (or key) starts changing the value and false when it ends.
class Slider : public View {
public:
    Slider(Binding<double> value, double minimum, double maximum, std::optional<double> step = std::nullopt,
        std::function<void(bool)> onEditingChanged = {}, SliderLabels labels = {});
};

// The value at `fraction` (0...1) of the way from `minimum` to `maximum`, on the step's grid
// (counted from the minimum) and within the range. A range given backwards or not in numbers
// gives the minimum (or 0).
double sliderValue(double fraction, double minimum, double maximum, std::optional<double> step);

} // namespace platform::ui
