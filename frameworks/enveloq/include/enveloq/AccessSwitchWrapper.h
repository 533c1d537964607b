#pragma once

#include "enveloq/Export.h"

namespace enveloq {

// The desktop's screen-reader switch: the setting "screen-reader-enabled" of
// org.gnome.desktop.a11y.applications. Class operations; they report nothing
// (a desktop without the setting reads as off and ignores writes).
class ENVELOQ_EXPORT AccessSwitchWrapper {
public:
    static bool isScreenReaderEnabled();
    static void setScreenReaderEnabled(bool enabled);
    // The desktop starts and stops its screen reader by the same setting and
    // keeps no other record of one running, so this reads the setting too.
    static bool isScreenReaderRunning();
};

} // namespace enveloq
