#pragma once

#include <functional>

namespace platform {

// A unit of work handed to a queue.
using Block = std::function<void()>;

// Quality-of-service classes. All of them share one thread pool here; the class
// is kept so callers can state intent and labels read like the design.
enum class QoS { unspecified, background, utility, defaultClass, userInitiated, userInteractive };

} // namespace platform
