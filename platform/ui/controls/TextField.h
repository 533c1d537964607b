#pragma once

#include <functional>
#include <string>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"

namespace platform::ui {

// A one-line text input bound to a text. A tap gives it the keyboard focus (its border turns
// the accent colour and a caret shows); typed text goes in at the caret; BackSpace and Delete
// remove a character before or after it; Left, Right, Home and End move it; Return submits
// (`onSubmit`, inside the standard animation). The prompt shows while the text is empty.
// `onEditingChanged` hears true when it gains the focus and false when it loses it.
class TextField : public View {
public:
    TextField(std::string prompt, Binding<std::string> text, std::function<void()> onSubmit = {},
        std::function<void(bool)> onEditingChanged = {});
};

// A text field that shows a bullet for every character. Its text never appears in a
// description, an accessibility value or a log: only the prompt does.
class SecureField : public View {
public:
    SecureField(std::string prompt, Binding<std::string> text, std::function<void()> onSubmit = {});
};

} // namespace platform::ui
