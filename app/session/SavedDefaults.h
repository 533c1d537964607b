#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/defaults/DefaultsValue.h"

namespace vitrane::app {

// The entries of a saved-defaults snapshot ("user-defaults.bin": a property list, XML or binary,
// whose root is a dictionary) as the defaults store holds them. Bytes that are no property list,
// or a root that is no dictionary, give no entries; values a suite cannot hold (nested deeper than
// it keeps) are left out. Dates keep their microseconds.
std::map<std::string, platform::DefaultsValue> savedDefaultsEntries(std::string_view bytes);

} // namespace vitrane::app
