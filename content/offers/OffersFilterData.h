#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/actions/Action.h"
#include "viewengine/node/Variation.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/FontInfo.h"
#include "viewengine/properties/PaddingInfo.h"
#include "viewengine/properties/PointInfo.h"
#include "viewengine/properties/SizeCategories.h"

namespace vitrane::core {

// The settings of an offers-filter node: the look of the trade-in clear button, the spacing and
// padding of the rows' stacks, three size categories that are carried but not yet consulted, and
// the action lists of the filter's choices and of its appearance trigger. Read leniently key by
// key (a missing, null or mistyped key keeps its default); only a payload that is not a JSON
// object fails. Every key is written in declaration order, the three size categories only when
// present. Read from a node (decodedGeneralData), the variations are the node's own.
struct OffersFilterData {
    std::string clearButtonImage = "xmark.circle";
    ui::ColorInfo clearButtonColor{"", 0, 0, 0, 1, "", ui::ColorSelection::system};
    ui::PointInfo clearButtonOffset;
    // Only the size and the weight are used.
    ui::FontInfo clearButtonFont;
    ui::PaddingInfo clearButtonPadding;
    // Top and bottom pad each row's stack; leading and trailing are fixed gaps inside it.
    ui::PaddingInfo itemsRowPadding;
    double itemsRowSpacing = 8;
    std::optional<ui::ContentSizeCategory> tradeInAccessibilityTreatment;
    std::optional<ui::ContentSizeCategory> paymentTypeAccessibilityTreatment;
    std::optional<ui::ContentSizeCategory> capacitiesAccessibilityTreatment;
    // Run when the filter's bottom edge comes into view (and when the filter disappears).
    std::vector<ui::Action> onAppearFromTopActions;
    // Run when the bottom edge leaves the view while the page moves up.
    std::vector<ui::Action> onDisappearToTopActions;
    std::vector<ui::Action> onPayInFullSelectedActions;
    std::vector<ui::Action> onPayMonthlySelectedActions;
    std::vector<ui::Action> onCapacitySelectionChangedActions;
    std::vector<ui::Variation<OffersFilterData>> variations;

    // Made once, on first use, from any thread; equal to a default-made record.
    static const OffersFilterData& defaultValue();

    bool operator==(const OffersFilterData&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<OffersFilterData>& coding();
};

} // namespace vitrane::core
