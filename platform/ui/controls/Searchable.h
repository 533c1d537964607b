#pragma once

#include <string>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"

namespace platform::ui {

// A search field over `content` (usually a list): a text field bound to `text`, with the
// magnifying glass before it and `prompt` ("Search" when empty) while it is empty, above the
// content, which takes the rest of the space. The field has the id "searchField"; what the text
// filters is up to the caller, which reads the binding when it builds the content.
View searchable(const View& content, Binding<std::string> text, std::string prompt = {});

} // namespace platform::ui
