#pragma once

#include <functional>
#include <map>
#include <string>

namespace vitrane::ui {

// Placeholders, written whole ("${price}"), and the binding identifiers or texts that replace them.
using TextTokens = std::map<std::string, std::string, std::less<>>;

} // namespace vitrane::ui
