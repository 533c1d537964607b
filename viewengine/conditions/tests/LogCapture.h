#pragma once

#include "testsupport/viewengine/LogSinkCapture.h"

namespace conditiontest {

// Collects the messages the engine logs while alive.
using LogCapture = testsupport::LogSinkCapture;

} // namespace conditiontest
