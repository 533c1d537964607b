#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/components/BindingIdentifier.h"
#include "foundation/coding/Codable.h"
#include "foundation/coding/RawValues.h"
#include "viewengine/actions/Action.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/ColorInfo.h"

namespace vitrane::core {

// The settings of a carousel node. A default-made record holds what decoding falls back to for a
// key that is missing, null or unreadable; `defaultValue()` (what variations are compared with)
// differs from it in two fields: a corner radius of 8 and an empty, present entry identifier.
// Only a payload that is not a JSON object fails to read. Every field is written but the four
// optional ones, which are written only when present.
struct CarouselData {
    // How an item shows in full screen.
    enum class FullScreenStyle { zoomToFill, landscapeModal };
    friend constexpr auto rawValues(FullScreenStyle)
    {
        return foundation::rawValueTable<FullScreenStyle>(
            {{FullScreenStyle::zoomToFill, "Zoom To Fill"}, {FullScreenStyle::landscapeModal, "Landscape Modal"}});
    }

    std::int64_t pagesOnScreen = 1;
    double itemCornerRadius = 0;
    double topCollapsibleMargin = 50;
    double bottomCollapsibleMargin = 50;
    std::optional<double> topCollapsibleMarginLandscape;
    std::optional<double> bottomCollapsibleMarginLandscape;
    ui::ColorInfo fullscreenBackgroundColor{"white", 0, 0, 0, 1, "", ui::ColorSelection::system};
    std::vector<ui::Action> onExpandActions;
    std::vector<ui::Action> onCollapseActions;
    std::optional<std::string> collectionEntryIdentifier;
    std::vector<BindingIdentifier> bindingIdentifiers;
    std::vector<std::string> omitList;
    std::optional<bool> ignoreSafeAreaOnFullScreen;
    bool showsPageControl = true;
    bool peeksOnTheLeft = true;
    double peekSize = 0.1;
    double spacing = 10;
    FullScreenStyle fullScreenStyle = FullScreenStyle::zoomToFill;
    double fullScreenAnimationDuration = 0.5;
    std::vector<ui::UserEvent> userEvents;
    ui::AnimationInfo fullScreenAnimation;
    double collapseActionBuffer = 0;
    std::vector<ui::Variation<CarouselData>> variations;

    // Made once, on first use, from any thread.
    static const CarouselData& defaultValue();

    // Field by field in declaration order; numbers numerically (0 equals -0).
    bool operator==(const CarouselData&) const = default;
    // Agrees with ==: optionals with a presence marker, -0 as 0, bindings by identifier.
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<CarouselData>& coding();
};

constexpr bool isZoomToFill(CarouselData::FullScreenStyle style)
{
    return style == CarouselData::FullScreenStyle::zoomToFill;
}
constexpr bool isLandscapeModal(CarouselData::FullScreenStyle style)
{
    return style == CarouselData::FullScreenStyle::landscapeModal;
}

} // namespace vitrane::core
