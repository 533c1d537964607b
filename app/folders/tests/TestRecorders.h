#pragma once

#include "testsupport/logging/LogRecorder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace appfolderstests {

// The system events sent while it lives.
using EventRecorder = testsupport::SystemEventRecorder;

// What is logged through the log front while it lives, every level.
using LogRecorder = testsupport::LogRecorder;

} // namespace appfolderstests
