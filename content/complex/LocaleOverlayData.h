#pragma once

#include <cstddef>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/node/Variation.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/FontInfo.h"

namespace vitrane::core {

// The settings of a locale overlay node: the font of the language name, the colour of the layer
// and variations of itself. Read leniently key by key; only a payload that is not a JSON object
// fails. Always writes all three keys. Read from a node (decodedGeneralData), the variations are
// the node's own, whatever "variations" holds.
struct LocaleOverlayData {
    ui::FontInfo font;
    // Opaque black named by no colour name: it resolves to no colour, so the layer is white.
    ui::ColorInfo backgroundColor{"", 0, 0, 0, 1, "", ui::ColorSelection::system};
    std::vector<ui::Variation<LocaleOverlayData>> variations;

    // Made once, on first use, from any thread; equal to a default-made record.
    static const LocaleOverlayData& defaultValue();

    bool operator==(const LocaleOverlayData&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<LocaleOverlayData>& coding();
};

} // namespace vitrane::core
