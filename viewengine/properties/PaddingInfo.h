#pragma once

#include <cstddef>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// A node's padding: one length for all four edges, or one per edge. An all-around padding greater
// than 0 wins over the edges where the padding is applied; the edges keep their values and are
// still written. No range is enforced.
struct PaddingInfo {
    double allAroundPadding = 0;
    double top = 0;
    double bottom = 0;
    double leading = 0;
    double trailing = 0;

    bool operator==(const PaddingInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key, written in full.
    static const foundation::coding::RecordCoding<PaddingInfo>& coding();
};

// Four edge insets, read strictly: all four keys are required. Holders choose their own fallback.
struct CodableEdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    bool operator==(const CodableEdgeInsets&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<CodableEdgeInsets>& coding();
};

} // namespace vitrane::ui
