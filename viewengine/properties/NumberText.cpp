#include "viewengine/properties/NumberText.h"

#include <charconv>

namespace vitrane::ui {

std::string decimalDescription(double value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (text.find_first_of(".einfa") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace vitrane::ui
