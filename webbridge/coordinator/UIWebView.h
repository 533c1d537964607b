#pragma once

#include <string>

#include "webbridge/messages/ErrorObject.h"

namespace vitrane::webbridge {

// The web view whose page a coordinator serves, as the coordinator sees it: the identifier the
// page protocol knows it by, and writers into its pending order and its error. The view replaces
// it with every rebuild; it is written on the main thread only.
class UIWebView {
public:
    virtual ~UIWebView();

    virtual std::string webViewIdentifier() const = 0;
    // The view's pending order becomes none.
    virtual void setActionNone() = 0;
    virtual void setError(const ErrorObject& error) = 0;
};

} // namespace vitrane::webbridge
