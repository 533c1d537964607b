#pragma once

#include <string>

namespace vendrel::autostore {

// A distance for display, in the units a locale uses on the road at that size
// (feet or miles, metres or kilometres), short unit names. `localeName` is an
// ICU locale ("en_US", "de_DE"); empty means the process's default locale.
std::string formattedDistance(double feet, const std::string& localeName = {});

} // namespace vendrel::autostore
