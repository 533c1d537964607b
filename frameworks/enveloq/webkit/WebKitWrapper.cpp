#include "enveloq/WebKitWrapper.h"

#include <webkit/webkit.h>

namespace enveloq {

void WebKitWrapper::configurePreferences(WebKitSettings* settings, bool asDebug)
{
    if (!settings)
        return;
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    if (asDebug)
        webkit_settings_set_enable_developer_extras(settings, TRUE);
}

void WebKitWrapper::setupWebViewAppearance(WebKitWebView*)
{
    // WebKitGTK takes the colour scheme from the desktop (GTK's dark preference) by itself.
}

} // namespace enveloq
