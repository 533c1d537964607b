#pragma once

#include <string_view>

namespace vendrel {

// The package's diagnostics: one line per message on standard output, never
// through the host's logger. Lines from several threads do not interleave.
void printLine(std::string_view line);

} // namespace vendrel
