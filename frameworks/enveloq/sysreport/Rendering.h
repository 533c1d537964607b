#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "enveloq/SysreportManager.h"

namespace platform {
struct Notification;
}

namespace enveloq::detail {

// A text between double quotes, with quotes, backslashes and control characters escaped, so a
// value can never begin a line of its own.
std::string quoted(std::string_view text);

// Entries in the given order: ["key": "value", ...].
std::string renderEntries(const std::vector<std::pair<std::string, std::string>>& entries);

// A notification's name, sender and user information, one item per line, each level of a nested
// value indented by two more blanks; every level and item is written. Ends with a line feed.
std::string dumpNotification(const platform::Notification& notification);

} // namespace enveloq::detail
