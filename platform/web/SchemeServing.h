// How the web host answers a page's requests under its custom schemes: the schemes registered with
// the web engine, a request described for its handler and the handler's answer streamed back. Private
// to the web host.
#pragma once

#include <webkit/webkit.h>

#include <string>

#include "platform/web/SchemeHandler.h"

namespace platform::web::detail {

std::string lowercase(std::string text);
// The URI's scheme in lower case, or empty.
std::string schemeOf(const std::string& uri);

// The web engine's one entry for every registered scheme: hands the request to the handler its
// web view's host has for the scheme (WebHost.cpp).
void onSchemeRequest(WebKitURISchemeRequest* request, gpointer);

// Schemes are registered once per process, on the shared web context; each
// request goes to the handler of the web view that asked.
void registerSchemeOnce(const std::string& scheme);

void finishWithError(WebKitURISchemeRequest* request, const std::string& reason);
SchemeRequest describe(WebKitURISchemeRequest* request);
// Answers a scheme request once, on the main thread, from wherever the handler answers.
SchemeResponder responderFor(WebKitURISchemeRequest* request);

} // namespace platform::web::detail
