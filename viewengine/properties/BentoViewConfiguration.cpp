#include "viewengine/properties/BentoViewConfiguration.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/SizeCategoryCoding.h"

namespace vitrane::ui {

const BentoViewConfiguration& BentoViewConfiguration::defaultValue()
{
    static const BentoViewConfiguration value;
    return value;
}

const foundation::coding::RecordCoding<BentoViewConfiguration>& BentoViewConfiguration::coding()
{
    using namespace foundation::coding;
    using B = BentoViewConfiguration;
    static const RecordCoding<B> table(sparse("tileSpacing", &B::tileSpacing),
        sparse("tileCornerRadius", &B::tileCornerRadius),
        sparse("autoMatchTileOverlayGeometry", &B::autoMatchTileOverlayGeometry),
        sparse("tileTapStateMinDuration", &B::tileTapStateMinDuration),
        sparse("moveOtherTilesOnExpand", &B::moveOtherTilesOnExpand),
        sparse("moveTopAccessoryViewOnExpand", &B::moveTopAccessoryViewOnExpand),
        sparse("moveBottomAccessoryViewOnExpand", &B::moveBottomAccessoryViewOnExpand),
        sparse("fadeOutSelectedTilesOnExpand", &B::fadeOutSelectedTilesOnExpand),
        sparse("fadeOutTopAccessoryViewOnExpand", &B::fadeOutTopAccessoryViewOnExpand),
        sparse("fadeOutBottomAccessoryViewOnExpand", &B::fadeOutBottomAccessoryViewOnExpand),
        sparse("hidesAccessoriesOnExpand", &B::hidesAccessoriesOnExpand), sparse("contentMargin", &B::contentMargin),
        sparse("largeContentSizeTreatmentCutOff", &B::largeContentSizeTreatmentCutOff),
        sparse("scrollTargetBehavior", &B::scrollTargetBehavior),
        sparse("hidesScrollIndicator", &B::hidesScrollIndicator), sparse("scrollClipsContent", &B::scrollClipsContent),
        sparse("onExpandActions", &B::onExpandActions), sparse("onCollapseActions", &B::onCollapseActions));
    return table;
}

} // namespace vitrane::ui
