#pragma once

#include <memory>
#include <string>

#include "platform/system/IdleTimeSource.h"

namespace platform::gtk {

// The X server's own count of the time since the last input (the screen-saver extension), read on
// a connection of its own so that the toolkit's connection is never touched. Empty `displayName`:
// the DISPLAY of the environment. Without a display or the extension the source answers none.
std::unique_ptr<IdleTimeSource> makeX11IdleTimeSource(const std::string& displayName = {});

} // namespace platform::gtk
