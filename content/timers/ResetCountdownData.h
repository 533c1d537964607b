#pragma once

#include <cstddef>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/node/Variation.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/FontInfo.h"

namespace vitrane::core {

// The payload of a reset countdown node: its ring colour, a font (carried along; the number is
// set in the node's own font) and variations of itself. Read leniently key by key: a missing,
// null or unreadable member keeps its default, and a variation list with one bad element is
// empty; only a payload that is not a JSON object fails. Always writes all three keys.
struct ResetCountdownData {
    // Opaque black named by no colour name: it resolves to no colour, so the ring is white.
    ui::ColorInfo ringColor{"", 0, 0, 0, 1, "", ui::ColorSelection::system};
    ui::FontInfo font;
    std::vector<ui::Variation<ResetCountdownData>> variations;

    static const ResetCountdownData& defaultValue();

    bool operator==(const ResetCountdownData&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<ResetCountdownData>& coding();
};

} // namespace vitrane::core
