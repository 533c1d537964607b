#pragma once

#include <string>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// The attract-loop choice of one device type: a device type's loop, or an override value.
// Written as {"deviceType": text} or {"override": text}. Reading takes "deviceType" when it is a
// text, else "override" when it is a text, else fails with `unknownValueMessage` (a
// data-corrupted error): an object with both keys reads as a device type.
struct AttractLoop {
    enum class Kind { deviceType, override };

    static constexpr const char* unknownValueMessage = "unknownValue";

    Kind kind = Kind::deviceType;
    std::string value;

    static AttractLoop deviceType(std::string value) { return {Kind::deviceType, std::move(value)}; }
    static AttractLoop overrideValue(std::string value) { return {Kind::override, std::move(value)}; }

    bool operator==(const AttractLoop&) const = default;

    static const foundation::coding::RecordCoding<AttractLoop>& coding();
};

} // namespace vitrane::core
