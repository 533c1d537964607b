#pragma once

#include <cstddef>
#include <optional>

#include "foundation/coding/Codable.h"
#include "viewengine/properties/UnitPointInfo.h"

namespace vitrane::ui {

// The factor by which a node asks for its view to be scaled, about the anchor's unit point
// (the centre when there is no anchor).
struct ScaleInfo {
    double scale = 1.0;
    std::optional<UnitPointInfo> anchor;

    // The shared default: scale 1, no anchor. A node whose scale cannot be read gets it.
    static const ScaleInfo& defaultValue();

    bool operator==(const ScaleInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key; "anchor" is written only when there is one.
    static const foundation::coding::RecordCoding<ScaleInfo>& coding();
};

} // namespace vitrane::ui
