#pragma once

#include <cstddef>
#include <string>

#include "foundation/coding/Codable.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/UnitPointInfo.h"

namespace vitrane::ui {

// What a scroll-to-view action asks of the auto-scrolling scroll view its key names: bring the
// view with this view identity into sight, anchor to anchor, with this animation.
struct ScrollToViewInfo {
    std::string scrollToViewId;
    UnitPointInfo anchor = UnitPointInfo::top;
    AnimationInfo animationInfo;

    bool operator==(const ScrollToViewInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key, written in full.
    static const foundation::coding::RecordCoding<ScrollToViewInfo>& coding();
};

} // namespace vitrane::ui
