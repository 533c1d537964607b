#pragma once

#include "testsupport/viewengine/LogSinkCapture.h"

namespace testsupport {

// Collects the messages the engine logs while alive.
using LogCapture = testsupport::LogSinkCapture;

} // namespace testsupport
