#pragma once

#include <functional>
#include <string>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"

namespace platform::ui {

// A label and a pair of buttons that lower and raise a number by `step`, never past the range:
// a press changes it once; held, it repeats after half a second and then ten times a second, on
// the dispatch clock. The number is not moved into the range or onto a grid otherwise.
// `onEditingChanged` hears true when a press starts and false when it ends (also when nothing
// changed). The button that cannot go further is drawn dimmed.
class Stepper : public View {
public:
    Stepper(View label, Binding<double> value, double minimum, double maximum, double step = 1,
        std::function<void(bool)> onEditingChanged = {});
    Stepper(std::string title, Binding<double> value, double minimum, double maximum, double step = 1,
        std::function<void(bool)> onEditingChanged = {});
};

} // namespace platform::ui
