#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/coding/CodingError.h"
#include "foundation/coding/DateStrategy.h"
#include "foundation/core/Result.h"

namespace foundation::network {

// How a JSON request body is written. The defaults are those of a fresh platform encoder
// (dates as seconds since 2001), which the servers of this client read.
struct JSONEncoder {
    coding::DateStrategy dateEncodingStrategy = coding::DateStrategy::secondsSinceReferenceDate;
    bool prettyPrinted = false;
    bool sortedKeys = false;
};

// A value of any type that the coding mechanism can write, for a JSON request body. Make one
// with anyEncodable(value) from AnyEncodableCoding.h. Copies share the value.
class AnyEncodable {
public:
    using Encode = std::function<Result<std::string, coding::CodingError>(const JSONEncoder&)>;

    explicit AnyEncodable(Encode encode)
        : encode_(std::make_shared<const Encode>(std::move(encode)))
    {
    }

    // The value's JSON text, exactly as the value's own coding writes it.
    Result<std::string, coding::CodingError> encoded(const JSONEncoder& encoder) const { return (*encode_)(encoder); }

private:
    std::shared_ptr<const Encode> encode_;
};

} // namespace foundation::network
