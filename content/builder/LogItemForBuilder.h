#pragma once

#include <string>
#include <string_view>

namespace vitrane::core {

// The notification of one log item meant for the builder; its object is the text.
inline constexpr std::string_view sendLogItemToQVB = "sendLogItemToQVB";

// Posts "sendLogItemToQVB" on the default centre, synchronously on the calling thread.
void postLogItemForBuilder(std::string logItem);

} // namespace vitrane::core
