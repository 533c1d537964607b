#pragma once

#include <string_view>

namespace foundation {

// Whether UTF-8 text `a` sorts before `b` in the current locale, numbers by value ("Item 2"
// before "Item 10"). Byte order when the locale has no collator.
bool localizedNumericLess(std::string_view a, std::string_view b);

} // namespace foundation
