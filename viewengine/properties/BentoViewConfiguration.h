#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/actions/Action.h"
#include "viewengine/properties/PaddingInfo.h"
#include "viewengine/properties/ScrollBehaviors.h"
#include "viewengine/properties/SizeCategories.h"

namespace vitrane::ui {

// The settings of an expandable tile (bento) node: tile geometry, what moves and fades while a
// tile is expanded, the scrolling row used at large text sizes and the actions run on expanding
// and collapsing.
struct BentoViewConfiguration {
    double tileSpacing = 20;
    double tileCornerRadius = 25;
    bool autoMatchTileOverlayGeometry = true;
    // Seconds.
    double tileTapStateMinDuration = 0.15;
    bool moveOtherTilesOnExpand = true;
    bool moveTopAccessoryViewOnExpand = true;
    bool moveBottomAccessoryViewOnExpand = true;
    bool fadeOutSelectedTilesOnExpand = true;
    bool fadeOutTopAccessoryViewOnExpand = true;
    bool fadeOutBottomAccessoryViewOnExpand = true;
    bool hidesAccessoriesOnExpand = false;
    CodableEdgeInsets contentMargin;
    // Above this size the tiles become a scrolling row; absent counts as accessibility5.
    std::optional<DynamicTypeSize> largeContentSizeTreatmentCutOff;
    ScrollViewTargetBehavior scrollTargetBehavior = ScrollViewTargetBehavior::normal;
    bool hidesScrollIndicator = true;
    bool scrollClipsContent = false;
    std::vector<Action> onExpandActions;
    std::vector<Action> onCollapseActions;

    static const BentoViewConfiguration& defaultValue();

    bool operator==(const BentoViewConfiguration&) const = default;

    // Lenient per key; a field is written only when it differs from the default, so the default
    // writes {}.
    static const foundation::coding::RecordCoding<BentoViewConfiguration>& coding();
};

} // namespace vitrane::ui
