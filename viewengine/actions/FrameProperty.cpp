#include "viewengine/actions/FrameProperty.h"

#include <climits>

#include "foundation/coding/Coding.h"
#include "viewengine/properties/DisplayNames.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

using platform::ui::Axis;

std::string_view displayName(FrameMode mode)
{
    static constexpr std::string_view names[] = {"Fixed", "Relative", "Relative To Parent", "Flexible"};
    return displayNameIn(names, mode);
}

std::size_t FrameProperty::hashValue() const
{
    return hashOf(frameMode, width, height, relativeWidth, relativeHeight, relativeWidthToParent,
        relativeHeightToParent, infiniteWidth, infiniteHeight);
}

const foundation::coding::RecordCoding<FrameProperty>& FrameProperty::coding()
{
    using namespace foundation::coding;
    using F = FrameProperty;
    static const RecordCoding<F> table(lenient("frameMode", &F::frameMode), sparse("width", &F::width),
        sparse("height", &F::height), sparse("relativeWidth", &F::relativeWidth),
        sparse("relativeHeight", &F::relativeHeight), sparse("relativeWidthToParent", &F::relativeWidthToParent),
        sparse("relativeHeightToParent", &F::relativeHeightToParent), sparse("infiniteWidth", &F::infiniteWidth),
        sparse("infiniteHeight", &F::infiniteHeight));
    return table;
}

std::optional<double> effectiveFrameLength(Axis axis, const FrameProperty& node,
    const FrameProperty* orientationVariation, const FrameProperty* stateFrame, double windowLength)
{
    using Field = std::optional<double> FrameProperty::*;
    const bool horizontal = axis == Axis::horizontal;
    const auto input = [&](Field field) -> std::optional<double> {
        for (const auto* frame : {stateFrame, orientationVariation, &node}) {
            if (frame && frame->*field)
                return frame->*field;
        }
        return std::nullopt;
    };
    switch (orientationVariation ? orientationVariation->frameMode : node.frameMode) {
    case FrameMode::fixed: {
        const auto length = input(horizontal ? &FrameProperty::width : &FrameProperty::height);
        return length && *length >= 0 ? length : std::nullopt;
    }
    case FrameMode::relative: {
        const auto factor = input(horizontal ? &FrameProperty::relativeWidth : &FrameProperty::relativeHeight);
        return factor && *factor > 0 ? std::optional<double>(*factor * windowLength) : std::nullopt;
    }
    case FrameMode::relativeToParent: {
        const auto fraction
            = node.*(horizontal ? &FrameProperty::relativeWidthToParent : &FrameProperty::relativeHeightToParent);
        if (!fraction)
            return std::nullopt;
        // The layout spans this many whole parts of its container: beyond what a part count
        // holds (or not a number) there is no span to give.
        const double parts = *fraction * 100;
        return parts > 0 && parts < static_cast<double>(INT_MAX) ? std::optional<double>(parts) : std::nullopt;
    }
    case FrameMode::flexible:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace vitrane::ui
