#include "enveloq/AccessSwitchWrapper.h"

#include "platform/accessibility/AccessibilitySettings.h"

namespace enveloq {

bool AccessSwitchWrapper::isScreenReaderEnabled()
{
    return platform::AccessibilitySettings::readScreenReaderEnabled();
}

void AccessSwitchWrapper::setScreenReaderEnabled(bool enabled)
{
    platform::AccessibilitySettings::setScreenReaderEnabled(enabled);
}

bool AccessSwitchWrapper::isScreenReaderRunning()
{
    return isScreenReaderEnabled();
}

} // namespace enveloq
