#include "viewengine/properties/AccessibilityInfo.h"

#include "foundation/coding/Coding.h"
#include "platform/ui/description/Modifier.h"
#include "viewengine/properties/DisplayNames.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::string_view displayName(QVUIAccessibilityTrait trait)
{
    switch (trait) {
    case QVUIAccessibilityTrait::button:
        return "Button";
    case QVUIAccessibilityTrait::link:
        return "Link";
    case QVUIAccessibilityTrait::image:
        return "Image";
    case QVUIAccessibilityTrait::staticText:
        return "Static Text";
    case QVUIAccessibilityTrait::summaryElement:
        return "Summary Element";
    case QVUIAccessibilityTrait::allowsDirectInteraction:
        return "Allows Direct Interaction";
    case QVUIAccessibilityTrait::causesPageTurn:
        return "Causes Page Turn";
    case QVUIAccessibilityTrait::header:
        return "Header";
    case QVUIAccessibilityTrait::modal:
        return "Modal";
    case QVUIAccessibilityTrait::selected:
        return "Selected";
    }
    return {};
}

std::string_view accessibilityTraits(QVUIAccessibilityTrait trait)
{
    static constexpr std::string_view traits[] = {"isButton", "isLink", "isImage", "isStaticText", "isSummaryElement",
        "allowsDirectInteraction", "causesPageTurn", "isHeader", "isModal", "isSelected"};
    return displayNameIn(traits, trait);
}

std::string_view defaultAccessibilityTraits(ViewType viewType)
{
    switch (viewType) {
    case ViewType::systemImage:
    case ViewType::image:
        return accessibilityTraits(QVUIAccessibilityTrait::image);
    case ViewType::text:
        return accessibilityTraits(QVUIAccessibilityTrait::staticText);
    case ViewType::button:
        return accessibilityTraits(QVUIAccessibilityTrait::button);
    default:
        return {};
    }
}

std::string_view displayName(QVUIAccessibilityChildBehaviour behaviour)
{
    switch (behaviour) {
    case QVUIAccessibilityChildBehaviour::ignore:
        return "Ignore";
    case QVUIAccessibilityChildBehaviour::contain:
        return "Contain";
    case QVUIAccessibilityChildBehaviour::combine:
        return "Combine";
    }
    return {};
}

platform::ui::AccessibilityChildBehavior accessibilityChildBehavior(QVUIAccessibilityChildBehaviour behaviour)
{
    using platform::ui::AccessibilityChildBehavior;
    switch (behaviour) {
    case QVUIAccessibilityChildBehaviour::ignore:
        return AccessibilityChildBehavior::ignore;
    case QVUIAccessibilityChildBehaviour::contain:
        return AccessibilityChildBehavior::contain;
    case QVUIAccessibilityChildBehaviour::combine:
        return AccessibilityChildBehavior::combine;
    }
    return AccessibilityChildBehavior::ignore;
}

std::string_view displayName(AccessibilityVisibility visibility)
{
    switch (visibility) {
    case AccessibilityVisibility::inherited:
        return "Inherited";
    case AccessibilityVisibility::enabled:
        return "Enabled";
    case AccessibilityVisibility::disabled:
        return "Disabled";
    }
    return {};
}

std::size_t AccessibilityInfo::hashValue() const
{
    Hasher hasher;
    hasher.add(accessibilityLabel);
    hasher.add(accessibilityHint);
    hasher.add(accessibilityName);
    hasher.add(accessibilityID);
    hasher.add(accessibilityTrait);
    hasher.add(accessibilityChildBehaviour);
    hasher.add(accessibilityIgnoresInvertColors);
    hasher.add(accessibilitySortPriority);
    hasher.add(accessibilityLabelTokens);
    hasher.add(accessibilityHintTokens);
    return hasher.finish();
}

const foundation::coding::RecordCoding<AccessibilityInfo>& AccessibilityInfo::coding()
{
    using namespace foundation::coding;
    using A = AccessibilityInfo;
    // The optional fields are written only when present; the others always.
    static const RecordCoding<A> table(lenient("accessibilityLabel", &A::accessibilityLabel).sparse(),
        lenient("accessibilityHint", &A::accessibilityHint).sparse(),
        lenient("accessibilityName", &A::accessibilityName).sparse(),
        lenient("accessibilityID", &A::accessibilityID).sparse(),
        lenient("accessibilityTrait", &A::accessibilityTrait).sparse(),
        lenient("accessibilityChildBehaviour", &A::accessibilityChildBehaviour).sparse(),
        lenient("accessibilityIgnoresInvertColors", &A::accessibilityIgnoresInvertColors),
        lenient("accessibilitySortPriority", &A::accessibilitySortPriority),
        lenient("accessibilityLabelTokens", &A::accessibilityLabelTokens),
        lenient("accessibilityHintTokens", &A::accessibilityHintTokens));
    return table;
}

} // namespace vitrane::ui
