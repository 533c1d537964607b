#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// Shows or hides a node by the selection stored in the page's state under propertyKey: with a
// show key the node is visible only while that entry's selection key equals it; otherwise, with
// a hide key, hidden only while it equals that. Both empty: the selection plays no part.
struct SelectionInfo {
    std::string propertyKey;
    std::string selectionShowKey;
    std::string selectionHideKey;

    bool operator==(const SelectionInfo&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<SelectionInfo>& coding();
};

// The text, value key and decimal places of a slider node.
struct SliderContent {
    std::string sliderText;
    std::string sliderKey;
    std::int64_t decimalPlaces = 0;

    bool operator==(const SliderContent&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<SliderContent>& coding();
};

// The value key, text and decimal places of a stepper node (the key comes first, unlike the slider's).
struct StepperContent {
    std::string stepperKey;
    std::string stepperText;
    std::int64_t decimalPlaces = 0;

    bool operator==(const StepperContent&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<StepperContent>& coding();
};

} // namespace vitrane::ui
