#pragma once

// A field coder for the coding tables of the content records (include it in .cpp files only):
// null reads as the member type's default, like a missing key under the `optional` rule, while
// a present value of the wrong kind still fails the record.

#include "foundation/coding/Coder.h"

namespace vitrane::core {

template <typename T> struct NullAsDefault {
    static bool decode(const boost::json::value& json, T& out, foundation::coding::Decoder& decoder)
    {
        if (json.is_null()) {
            out = T{};
            return true;
        }
        return foundation::coding::Coder<T>::decode(json, out, decoder);
    }
    static bool encode(const T& value, boost::json::value& out, foundation::coding::Encoder& encoder)
    {
        return foundation::coding::Coder<T>::encode(value, out, encoder);
    }
};

} // namespace vitrane::core
