#pragma once

#include <string_view>
#include <vector>

#include "content/backend/QVXContentRequest.h"
#include "content/backend/QVXContentResponse.h"
#include "foundation/coding/Codable.h"
#include "foundation/coding/CodingError.h"
#include "foundation/core/Result.h"

namespace vitrane::app {

// One price answer of the server together with the request that produced it; kept as
// "pricing.json" so that a restart shows the prices at once.
struct PricingData {
    vitrane::core::QVXContentRequest request;
    std::vector<vitrane::core::QVXContentResponse> response;

    bool operator==(const PricingData&) const = default;

    // "request" and "response", both required; other keys are ignored.
    static const foundation::coding::RecordCoding<PricingData>& coding();

    // The file's form: pretty-printed, keys sorted, ISO 8601 dates.
    foundation::Result<std::string, foundation::coding::CodingError> fileText() const;
    static foundation::Result<PricingData, foundation::coding::CodingError> fromFileText(std::string_view text);
};

} // namespace vitrane::app
