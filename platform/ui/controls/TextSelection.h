#pragma once

#include "platform/ui/description/View.h"

namespace platform::ui {

// Whether the texts inside a view may be selected by the user (to copy them): false unless
// textSelection() turned it on around them.
struct TextSelectionKey {
    using Value = bool;
    static constexpr const char* name = "textSelection";
    static Value defaultValue() { return false; }
};

// Lets the user select the texts inside `view` (or stops it): the setting is an environment value
// the texts inside see, and the view reads as selectable text to assistive technologies (the
// trait "isSelectable").
View textSelection(const View& view, bool enabled);

} // namespace platform::ui
