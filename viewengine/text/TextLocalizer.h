#pragma once

#include <string>

namespace vitrane::ui {

// The string tables formatted text reads entities and the fixed list and paragraph texts from.
// This base has no tables: a key shows as written. The program's tables are StringTables::shared().
class TextLocalizer {
public:
    virtual ~TextLocalizer() = default;
    virtual std::string localized(const std::string& key) const { return key; }

    // Shows every key as written.
    static const TextLocalizer& identity();
};

} // namespace vitrane::ui
