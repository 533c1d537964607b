#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/node/Variation.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/PaddingInfo.h"

namespace vitrane::core {

// The settings of a trade-in picker node: the collection that limits the devices shown, the
// device grid's columns, spacings and padding, how the capacity options enter, whether the picker
// scrolls to an earlier choice, and variations of itself. Read leniently key by key (only a
// payload that is not a JSON object fails); all ten keys are always written.
//
// A record read from JSON without a cascade delay gets 0.1; the default instance has 0, so a
// variation read without the key still counts as setting the delay.
struct TradeInPickerViewData {
    std::string bindingIdentifier;
    std::int64_t numberOfColumns = 2;
    double columnSpacing = 15;
    double rowSpacing = 15;
    ui::PaddingInfo gridPadding;
    ui::AnimationInfo capacityPickerAnimation;
    double capacityPickerCascadeAnimationDelay = 0.1;
    bool autoScrollToPreviousSelection = true;
    bool animateScrollToPreviousSelection = true;
    std::vector<ui::Variation<TradeInPickerViewData>> variations;

    // The defaults with a cascade delay of 0; made once, on first use, from any thread.
    static const TradeInPickerViewData& defaultValue();

    bool operator==(const TradeInPickerViewData&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<TradeInPickerViewData>& coding();
};

} // namespace vitrane::core
