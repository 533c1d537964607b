#pragma once

#include <map>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "viewengine/text/TextLocalizer.h"

namespace vitrane::ui {

// The string tables the engine renders with: the engine's own entries at the bottom, the tables
// the application registers above them. A key is looked up from the top down, so a later table
// wins over earlier ones and over the engine's; a key no table holds shows as written.
class StringTables final : public TextLocalizer {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    // The entries the engine's rendering relies on: markup entities such as "&rlm;".
    static const Table& engineEntries();
    // The tables of the running program, read by every text the engine renders.
    static StringTables& shared();

    // Only the engine's entries.
    StringTables();

    // Puts the table of that name on top of the others, replacing one of the same name.
    // Safe from any thread while others look up.
    void setTable(const std::string& name, Table entries);
    // Takes the table of that name out; false when there is none.
    bool removeTable(const std::string& name);

    std::string localized(const std::string& key) const override;

private:
    mutable std::shared_mutex mutex_;
    // Above the engine's entries, bottom first.
    std::vector<std::pair<std::string, Table>> tables_;
};

} // namespace vitrane::ui
