#include "viewengine/actions/ActionData.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/DisplayNames.h"
#include "viewengine/properties/Hasher.h"
#include "viewengine/properties/NumberText.h"

namespace vitrane::ui {

std::string_view displayName(ActionData::Property property)
{
    static constexpr std::string_view names[] = {"Padding", "Corner Radius", "Frame", "Visibility",
        "Modal Is Presented", "Scroll Direction", "Offset", "Ignore Safe Area", "Scale", "Opacity", "Z-Index",
        "Play Video", "Disable Event", "Enable Event", "Visible to Accessibility", "Enable Interaction", ""};
    return displayNameIn(names, property);
}

namespace {

std::string number(std::optional<double> value)
{
    return decimalDescription(value.value_or(0));
}

std::string flag(std::optional<bool> value)
{
    return value ? (*value ? "Yes" : "No") : "none";
}

} // namespace

std::string ActionData::valueDescription(Property property) const
{
    switch (property) {
    case Property::padding:
        return "Top: " + number(padding.top) + ", Trailing: " + number(padding.trailing)
            + ", Bottom: " + number(padding.bottom) + ", Leading: " + number(padding.leading);
    case Property::cornerRadius:
        return number(cornerRadius);
    case Property::frame:
        return "Width: " + number(frame.width) + ", Height: " + number(frame.height)
            + ", Relative Width: " + number(frame.relativeWidth) + ", Relative Height: " + number(frame.relativeHeight)
            + ", Infinite Width: " + flag(frame.infiniteWidth) + ", Infinite Height: " + flag(frame.infiniteHeight);
    case Property::isVisible:
        return flag(isVisible);
    case Property::isModalPresented:
        return flag(isModalPresented);
    case Property::scrollDirection:
        return scrollDirection.value_or("");
    case Property::offset:
        return "X: " + number(offset.x) + ", Y: " + number(offset.y);
    case Property::ignoreSafeArea:
        return flag(ignoreSafeArea);
    case Property::scale:
        return scaleEffectValue ? number(*scaleEffectValue) : std::string();
    case Property::opacity:
        return number(opacity);
    case Property::zIndex:
        return number(zIndex);
    case Property::playVideo:
        return flag(playVideo);
    case Property::disableEvent:
        return eventToDisable.value_or("Event Not Specified");
    case Property::enableEvent:
        return eventToEnable.value_or("Event Not Specified");
    case Property::isVisibleToAccessibility:
        return flag(isVisibleToAccessibility);
    case Property::isInteractable:
        return flag(isInteractable);
    case Property::none:
        return {};
    }
    return {};
}

std::size_t ActionData::hashValue() const
{
    return hashOf(propertyType, padding, cornerRadius, frame, isVisible, isModalPresented, scrollDirection, offset,
        ignoreSafeArea, scaleEffectValue, opacity, zIndex, playVideo, eventToDisable, eventToEnable,
        isVisibleToAccessibility, isInteractable);
}

const foundation::coding::RecordCoding<ActionData>& ActionData::coding()
{
    using namespace foundation::coding;
    using D = ActionData;
    // The optional fields default to unset, so sparse writing writes them exactly when set.
    static const RecordCoding<D> table(lenient("propertyType", &D::propertyType), lenient("padding", &D::padding),
        sparse("cornerRadius", &D::cornerRadius), lenient("frame", &D::frame), sparse("isVisible", &D::isVisible),
        sparse("isModalPresented", &D::isModalPresented), sparse("scrollDirection", &D::scrollDirection),
        lenient("offset", &D::offset), sparse("ignoreSafeArea", &D::ignoreSafeArea),
        sparse("scaleEffectValue", &D::scaleEffectValue), sparse("opacity", &D::opacity), sparse("zIndex", &D::zIndex),
        sparse("playVideo", &D::playVideo), sparse("eventToDisable", &D::eventToDisable),
        sparse("eventToEnable", &D::eventToEnable), sparse("isVisibleToAccessibility", &D::isVisibleToAccessibility),
        sparse("isInteractable", &D::isInteractable));
    return table;
}

} // namespace vitrane::ui
