#include "storefinder/core/LocalizedStrings.h"

#include <memory>
#include <mutex>

namespace vendrel {
namespace {

struct Table {
    std::mutex mutex;
    std::map<std::string, std::string> entries;
};

Table& table()
{
    static Table shared;
    return shared;
}

} // namespace

std::string localizedString(const std::string& key)
{
    auto& strings = table();
    std::lock_guard lock(strings.mutex);
    auto found = strings.entries.find(key);
    return found == strings.entries.end() ? key : found->second;
}

void installStringTable(std::map<std::string, std::string> entries)
{
    auto& strings = table();
    std::lock_guard lock(strings.mutex);
    strings.entries = std::move(entries);
}

} // namespace vendrel
