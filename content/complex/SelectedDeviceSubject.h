#pragma once

#include <optional>
#include <string>

#include "platform/reactive/Subject.h"

namespace vitrane::core {

// The device chosen for the whole application (through a compare session), or none: made once,
// on first use from any thread, starting with none. Senders and subscribers may come in either
// order; a subscriber receives the current value at once.
const platform::CurrentValueSubject<std::optional<std::string>>& globallySelectedDeviceSubject();

} // namespace vitrane::core
