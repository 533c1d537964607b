#pragma once

#include <string>

#include "foundation/coding/Codable.h"
#include "foundation/coding/RawValues.h"
#include "webbridge/messages/WebViewEvent.h"

namespace vitrane::webbridge {

// {"pageName": "..."}; the key is required when read.
struct DidDismissPageMessageParameters {
    std::string pageName;

    bool operator==(const DidDismissPageMessageParameters&) const = default;
    static const foundation::coding::RecordCoding<DidDismissPageMessageParameters>& coding();
};

// What hosted pages are sent when a page they asked for is dismissed:
// {"action": "didDismissPage", "params": {"pageName": "..."}}. Both keys are required when read;
// an action of any other text is kept as it is. Serializable (Serializable.h).
struct DidDismissPageMessage {
    std::string action{foundation::rawValue(WebViewEvent::didDismissPage)};
    DidDismissPageMessageParameters params;

    DidDismissPageMessage() = default;
    explicit DidDismissPageMessage(DidDismissPageMessageParameters params,
        std::string action = std::string(foundation::rawValue(WebViewEvent::didDismissPage)))
        : action(std::move(action))
        , params(std::move(params))
    {
    }

    bool operator==(const DidDismissPageMessage&) const = default;
    static const foundation::coding::RecordCoding<DidDismissPageMessage>& coding();
};

} // namespace vitrane::webbridge
