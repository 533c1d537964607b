#pragma once

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"

namespace platform::ui {

// Progress: with a value, a bar filled to value / total (kept within 0...1; a value that is not
// a number shows none); without one, a spinning activity indicator. The label shows above a bar.
class ProgressView : public View {
public:
    explicit ProgressView(View label = View());
    // An activity indicator that turns while `isAnimating` reads true and stands still otherwise.
    explicit ProgressView(Binding<bool> isAnimating, View label = View());
    ProgressView(double value, double total = 1, View label = View());
};

} // namespace platform::ui
