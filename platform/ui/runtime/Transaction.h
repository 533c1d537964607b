#pragma once

#include <functional>
#include <optional>

#include "platform/ui/graphics/Animation.h"

namespace platform::ui {

// Runs `body` so that the view changes it causes (state, bindings, observed models, presentations
// and dismissals) animate with `animation`; an empty animation makes them without any, also
// where an enclosing withAnimation asked for one. Main thread.
void withAnimation(std::optional<Animation> animation, const std::function<void()>& body);
// The runtime's standard animation.
void withAnimation(const std::function<void()>& body);

// The animation that changes made now are to be animated with: absent outside withAnimation,
// present (and possibly empty) inside.
std::optional<std::optional<Animation>> currentTransactionAnimation();

// The clock animations run on: seconds of the current clock's uptime (a manual clock in tests).
double animationTime();

} // namespace platform::ui
