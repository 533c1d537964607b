#pragma once

// The JSON form of the platform's layout axis: its raw value, horizontal 0 and vertical 1. Include
// it in the .cpp files whose coding tables hold a platform::ui::Axis.

#include "foundation/coding/Coder.h"
#include "platform/ui/graphics/Geometry.h"

template <> struct foundation::coding::Coder<platform::ui::Axis> {
    static bool decode(const boost::json::value& json, platform::ui::Axis& out, Decoder& decoder)
    {
        std::int64_t raw = 0;
        if (!Coder<std::int64_t>::decode(json, raw, decoder))
            return false;
        if (raw != 0 && raw != 1)
            return detail::unknownRawValue(json, decoder);
        out = raw == 0 ? platform::ui::Axis::horizontal : platform::ui::Axis::vertical;
        return true;
    }
    static bool encode(platform::ui::Axis axis, boost::json::value& out, Encoder&)
    {
        out.emplace_int64() = axis == platform::ui::Axis::horizontal ? 0 : 1;
        return true;
    }
};
