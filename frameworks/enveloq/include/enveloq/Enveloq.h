#pragma once

// The whole interface of Enveloq: web-view switches, the screen-reader switch,
// certificate facts and the diagnostic capture.

#include "enveloq/AccessSwitchWrapper.h"
#include "enveloq/Export.h"
#include "enveloq/SecurityWrapper.h"
#include "enveloq/SysreportManager.h"
#include "enveloq/WebKitWrapper.h"
