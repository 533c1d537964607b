#pragma once

// For the .cpp files that code an AllowedOrientation: it is written as its raw value, an
// unsigned integer; anything else (a negative number, a fraction, a text) fails to read.

#include "content/package/AllowedOrientation.h"
#include "foundation/coding/Coder.h"

template <> struct foundation::coding::Coder<vitrane::core::AllowedOrientation> {
    static bool decode(const boost::json::value& json, vitrane::core::AllowedOrientation& out, Decoder& decoder)
    {
        return Coder<std::uint64_t>::decode(json, out.rawValue, decoder);
    }
    static bool encode(const vitrane::core::AllowedOrientation& value, boost::json::value& out, Encoder& encoder)
    {
        return Coder<std::uint64_t>::encode(value.rawValue, out, encoder);
    }
};
