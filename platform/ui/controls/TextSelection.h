#pragma once

#include <memory>
#include <string>

#include "platform/ui/description/View.h"

namespace platform::ui {

// Whether the texts inside a view may be selected by the user (to copy them): false unless
// textSelection() turned it on around them.
struct TextSelectionKey {
    using Value = bool;
    static constexpr const char* name = "textSelection";
    static Value defaultValue() { return false; }
};

// Where copied text goes: the window's host puts the toolkit's clipboard into the root
// environment (ClipboardKey); platform/ui itself knows no toolkit. Main thread.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) = 0;
};

// The clipboard the views copy to; none (nothing is copied) unless the host supplied one.
struct ClipboardKey {
    using Value = std::shared_ptr<Clipboard>;
    static constexpr const char* name = "clipboard";
    static Value defaultValue() { return nullptr; }
};

// Lets the user select the texts inside `view` (or stops it): the setting is an environment value
// the texts inside see, and the view reads as selectable text to assistive technologies (the
// trait "isSelectable").
//
// The selection is whole-text only: there is no caret and no partial range. A tap (or double
// click) on the view selects all its text, drawn on a selection highlight, and gives it the
// keyboard focus, so that Ctrl+C copies it; losing the focus clears the selection. A click of the
// secondary button offers a "Copy" item, unless a view inside has a context menu of its own
// (the innermost menu wins). The text copied is that of the `Text` views written directly in
// `view` (through modifiers, stacks and groups, one line each); texts a component inside makes
// in its body are not seen. Copies go to the environment's ClipboardKey.
View textSelection(const View& view, bool enabled);

// The text textSelection() copies for `view` (see above); exposed for tests.
std::string selectableText(const View& view);

} // namespace platform::ui
