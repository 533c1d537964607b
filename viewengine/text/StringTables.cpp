#include "viewengine/text/StringTables.h"

#include <algorithm>
#include <mutex>

namespace vitrane::ui {

const StringTables::Table& StringTables::engineEntries()
{
    // Right-to-left layouts put "&rlm;" in front of every line (insertingRtlMarks): it has to
    // become the mark itself, or the page shows and reads out the entity.
    static const Table entries{{"&rlm;", "\u200F"}};
    return entries;
}

StringTables& StringTables::shared()
{
    static StringTables tables;
    return tables;
}

StringTables::StringTables() = default;

void StringTables::setTable(const std::string& name, Table entries)
{
    std::unique_lock lock(mutex_);
    std::erase_if(tables_, [&](const auto& table) { return table.first == name; });
    tables_.emplace_back(name, std::move(entries));
}

bool StringTables::removeTable(const std::string& name)
{
    std::unique_lock lock(mutex_);
    return std::erase_if(tables_, [&](const auto& table) { return table.first == name; }) > 0;
}

std::string StringTables::localized(const std::string& key) const
{
    {
        std::shared_lock lock(mutex_);
        for (auto table = tables_.rbegin(); table != tables_.rend(); ++table) {
            if (const auto found = table->second.find(key); found != table->second.end())
                return found->second;
        }
    }
    const auto& engine = engineEntries();
    if (const auto found = engine.find(key); found != engine.end())
        return found->second;
    return key;
}

} // namespace vitrane::ui
