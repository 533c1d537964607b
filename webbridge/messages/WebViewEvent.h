#pragma once

#include "foundation/coding/RawValues.h"

namespace vitrane::webbridge {

// The events the application sends to web content; made from exactly its raw values.
enum class WebViewEvent { didDismissPage };
constexpr auto rawValues(WebViewEvent)
{
    return foundation::rawValueTable<WebViewEvent>({{WebViewEvent::didDismissPage, "didDismissPage"}});
}

} // namespace vitrane::webbridge
