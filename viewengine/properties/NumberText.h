#pragma once

#include <string>

namespace vitrane::ui {

// The shortest text that reads back as the same number, whole numbers with ".0" (12.5, 8.0);
// "inf", "-inf" and "nan" for the values that are not finite.
std::string decimalDescription(double value);

} // namespace vitrane::ui
