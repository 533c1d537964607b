#pragma once

#include <compare>

namespace vendrel {

// The package's log levels, ordered by their declaration: `verbose` is the
// last case and so compares greater than `fatal`. No raw value, no text.
enum class VendrelLogLevel { trace, debug, info, warning, error, fatal, verbose };

} // namespace vendrel
