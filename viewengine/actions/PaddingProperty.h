#pragma once

#include <cstddef>
#include <optional>

#include "foundation/coding/Codable.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::ui {

struct PaddingInfo;

// Per-edge padding that state changes can set; a set edge replaces the same edge of the node's
// own padding.
struct PaddingProperty {
    std::optional<double> leading;
    std::optional<double> trailing;
    std::optional<double> top;
    std::optional<double> bottom;

    bool operator==(const PaddingProperty&) const = default;
    std::size_t hashValue() const;

    // Absent or null gives unset; a present value that is no number fails the whole record.
    // Written only when set.
    static const foundation::coding::RecordCoding<PaddingProperty>& coding();
};

// The insets a node's padding applies: all four edges take the all-around padding when it is
// greater than 0; otherwise each edge is the node's own, replaced by the override's edge where set.
platform::ui::EdgeInsets edgeInsets(const PaddingInfo& padding, const PaddingProperty* override = nullptr);

} // namespace vitrane::ui
