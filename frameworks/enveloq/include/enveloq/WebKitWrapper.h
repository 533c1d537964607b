#pragma once

#include "enveloq/Export.h"

// The web engine's types, declared as the engine declares them.
typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitWebView WebKitWebView;

namespace enveloq {

// Developer and appearance switches of web views. Class operations; they
// report nothing.
class ENVELOQ_EXPORT WebKitWrapper {
public:
    // Turns writing page console messages to standard output on and, only
    // when `asDebug`, the developer extras (the inspector). Never turns a
    // setting off: without `asDebug` the developer extras keep their value.
    static void configurePreferences(WebKitSettings* settings, bool asDebug);
    // Nothing to do: a web view already follows the desktop's colour scheme.
    static void setupWebViewAppearance(WebKitWebView* webView);
};

} // namespace enveloq
