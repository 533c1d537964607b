#pragma once

#include <cstddef>

#include "foundation/coding/Codable.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/PointInfo.h"

namespace vitrane::ui {

// A node's shadow. The default (the blank colour, which names no colour) draws no shadow.
struct ShadowInfo {
    ColorInfo color;
    double radius = 0;
    PointInfo offset;

    bool operator==(const ShadowInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key, written in full.
    static const foundation::coding::RecordCoding<ShadowInfo>& coding();
};

} // namespace vitrane::ui
