#pragma once

#include <optional>

#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

// The size a parent offers a child. An absent length asks for the child's ideal
// size on that axis, 0 for its minimum, infinity for its maximum.
struct ProposedSize {
    std::optional<double> width;
    std::optional<double> height;

    static ProposedSize unspecified() { return {}; }
    static ProposedSize zero() { return {0.0, 0.0}; }
    static ProposedSize infinite() { return {infinity, infinity}; }
    static ProposedSize of(Size size) { return {size.width, size.height}; }

    // Absent lengths replaced by `fallback`.
    Size replacingUnspecified(Size fallback = {10, 10}) const
    {
        return {width.value_or(fallback.width), height.value_or(fallback.height)};
    }

    friend bool operator==(const ProposedSize&, const ProposedSize&) = default;
};

} // namespace platform::ui
