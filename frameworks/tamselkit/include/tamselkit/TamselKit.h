#pragma once

// The whole interface of TamselKit: device facts, the log sink, keychain passwords.

#include "tamselkit/Export.h"
#include "tamselkit/TMKDevice.h"
#include "tamselkit/TMKKeychain.h"
#include "tamselkit/TMKLogger.h"
