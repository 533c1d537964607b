#pragma once

#include <string_view>

#include "foundation/coding/Codable.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/properties/Identifiers.h"
#include "viewengine/properties/PaddingInfo.h"

namespace vitrane::ui {

// The margins a scrollable node keeps around its content, and what they apply to.
struct ContentMargin {
    // The scrolled content, the scroll indicators, or both as the platform decides.
    enum class MarginPlacement { automatic, scrollContent, scrollIndicators };
    friend constexpr auto rawValues(MarginPlacement)
    {
        using P = MarginPlacement;
        return foundation::rawValueTable<P>({{P::automatic, "automatic"}, {P::scrollContent, "scrollContent"},
            {P::scrollIndicators, "scrollIndicators"}});
    }

    PaddingInfo margin;
    MarginPlacement placement = MarginPlacement::automatic;

    // The shared default: no margin, automatic placement.
    static const ContentMargin& defaultValue();

    // The insets of all four edges: the all-around margin when it is greater than 0, else each edge's own.
    platform::ui::EdgeInsets insets() const;

    // Numbers compare numerically, so a margin holding NaN equals nothing.
    bool operator==(const ContentMargin&) const = default;

    // Lenient per key (an unreadable margin is all zeros); each written only when it differs from
    // the default.
    static const foundation::coding::RecordCoding<ContentMargin>& coding();
};

std::string_view displayName(ContentMargin::MarginPlacement placement);
} // namespace vitrane::ui
