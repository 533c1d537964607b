#pragma once

#include <map>
#include <string>

namespace vendrel {

// The package's visible texts are keys of the host's main string table; a
// key without a translation shows itself. Until a host installs a table every
// key shows itself. Safe from any thread.
std::string localizedString(const std::string& key);

// Replaces the table (key -> translated text); an empty table removes it.
void installStringTable(std::map<std::string, std::string> table);

} // namespace vendrel
