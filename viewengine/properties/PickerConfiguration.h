#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/coding/Codable.h"
#include "viewengine/properties/PaddingInfo.h"

namespace vitrane::ui {

// Which option a picker node starts with and the name its selection is published under.
struct PickerConfiguration {
    std::string defaultSelection;
    std::string selectionName;
    bool resetSelectionForSession = true;
    // defaultSelection is a binding whose text is matched against the option tags.
    bool useValueForDefaultSelection = false;

    static const PickerConfiguration& defaultValue();

    bool operator==(const PickerConfiguration&) const = default;
    std::size_t hashValue() const;

    // Lenient per key; all four always written.
    static const foundation::coding::RecordCoding<PickerConfiguration>& coding();
};

// The levels and the grid of a multi-level picker node.
struct MultiLevelPickerConfiguration {
    // Binding of every primary item's sub-collection; empty for a picker of one level.
    std::string subCollectionIdentifier;
    std::string subCollectionOptionTag;
    std::int64_t numberOfColumns = 2;
    double columnSpacing = 15;
    double rowSpacing = 15;
    CodableEdgeInsets gridPadding;
    bool isLazyGrid = true;
    bool autoScrollToPreviousSelection = true;
    bool animateScrollToPreviousSelection = true;

    static const MultiLevelPickerConfiguration& defaultValue();

    bool operator==(const MultiLevelPickerConfiguration&) const = default;
    std::size_t hashValue() const;

    // Lenient per key (a "gridPadding" lacking one of its four insets leaves all four at 0); all
    // nine always written.
    static const foundation::coding::RecordCoding<MultiLevelPickerConfiguration>& coding();
};

} // namespace vitrane::ui
