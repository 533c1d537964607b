#pragma once

// Making an AnyEncodable needs the value's coding: include this where a JSON body is made.

#include "foundation/coding/Coding.h"
#include "foundation/network/AnyEncodable.h"

namespace foundation::network {

inline coding::EncodeOptions encodeOptions(const JSONEncoder& encoder)
{
    return {.dates = encoder.dateEncodingStrategy,
        .prettyPrinted = encoder.prettyPrinted,
        .sortedKeys = encoder.sortedKeys};
}

template <coding::Codable T> AnyEncodable anyEncodable(T value)
{
    return AnyEncodable([value = std::move(value)](
                            const JSONEncoder& encoder) { return coding::encode(value, encodeOptions(encoder)); });
}

} // namespace foundation::network
