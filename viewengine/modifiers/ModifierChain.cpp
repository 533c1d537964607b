#include "viewengine/modifiers/ModifierChain.h"

#include <utility>

#include "viewengine/modifiers/AccessibilityModifiers.h"
#include "viewengine/modifiers/AppearanceEventModifiers.h"
#include "viewengine/modifiers/AppearanceModifiers.h"
#include "viewengine/modifiers/ChainModifiers.h"
#include "viewengine/modifiers/FrameModifiers.h"
#include "viewengine/modifiers/GestureModifiers.h"
#include "viewengine/modifiers/ScrollPositionTriggerModifier.h"
#include "viewengine/modifiers/SpacingModifiers.h"
#include "viewengine/modifiers/TransitionModifiers.h"

namespace vitrane::ui {

namespace {

// The chain's members, built in order as one object on the stack: building and applying the
// chain for a view then costs no allocation per member.
struct ChainMembers {
    ChainMembers(const std::shared_ptr<ViewData>& d, const std::shared_ptr<ContentProvider>& p,
        const std::shared_ptr<CompositeSettings>& s, bool embeddedInMenu)
        : infiniteFrameModifier(s, d, p)
        , frameModifier(nullptr, s, d, p)
        , ignoreSafeAreaInsetModifier(s, d, p)
        , fixedSizeModifier(s, d, p)
        , cornerRadiusModifier(s, d, p)
        , shadowModifier(d, p)
        , paddingModifier(s, d, p)
        , offsetModifier(s, d, p)
        , opacityModifier(s, d, p)
        , rotationModifier(d, p)
        , scaleEffectModifier(s, d, p)
        , layoutPriorityModifier(d, p)
        , colorSchemeModifier(d, p)
        , transitionModifier(d, p)
        , animationModifier(d, p)
        , accessibilityModifier(s, d, p)
        , viewIdModifier(d, p)
        , disabledModifier(s, d, p)
        , zIndexModifier(s, d, p)
        , namespaceModifier(s, d, p)
        , userEventOnScrollModifier(s, d, p)
        , gestureForDataModifier(s, d, p, embeddedInMenu)
        , onAppearEventModifier(s, d, p)
        , actionTriggerOnScrollModifier(s, d, p)
        , onDisappearEventModifier(s, d, p)
        , onSessionResetEventModifier(s, d, p)
        , tapUserEventModifier(d, p)
        , contentSubscriptionModifier(d, p)
    {
    }
    ChainMembers(const ChainMembers&) = delete;
    ChainMembers& operator=(const ChainMembers&) = delete;

    // Calls `f` with each member, innermost first.
    template <typename F> void forEach(F&& f) const
    {
        f(infiniteFrameModifier);
        f(frameModifier);
        f(ignoreSafeAreaInsetModifier);
        f(fixedSizeModifier);
        f(cornerRadiusModifier);
        f(shadowModifier);
        f(paddingModifier);
        f(offsetModifier);
        f(opacityModifier);
        f(rotationModifier);
        f(scaleEffectModifier);
        f(layoutPriorityModifier);
        f(colorSchemeModifier);
        f(transitionModifier);
        f(animationModifier);
        f(accessibilityModifier);
        f(viewIdModifier);
        f(disabledModifier);
        f(zIndexModifier);
        f(namespaceModifier);
        f(userEventOnScrollModifier);
        f(gestureForDataModifier);
        f(onAppearEventModifier);
        f(actionTriggerOnScrollModifier);
        f(onDisappearEventModifier);
        f(onSessionResetEventModifier);
        f(tapUserEventModifier);
        f(contentSubscriptionModifier);
    }

    InfiniteFrameModifier infiniteFrameModifier;
    FrameModifier frameModifier;
    IgnoreSafeAreaInsetModifier ignoreSafeAreaInsetModifier;
    FixedSizeModifier fixedSizeModifier;
    CornerRadiusModifier cornerRadiusModifier;
    ShadowModifier shadowModifier;
    PaddingModifier paddingModifier;
    OffsetModifier offsetModifier;
    OpacityModifier opacityModifier;
    RotationModifier rotationModifier;
    ScaleEffectModifier scaleEffectModifier;
    LayoutPriorityModifier layoutPriorityModifier;
    ColorSchemeModifier colorSchemeModifier;
    TransitionModifier transitionModifier;
    AnimationModifier animationModifier;
    AccessibilityModifier accessibilityModifier;
    ViewIdModifier viewIdModifier;
    DisabledModifier disabledModifier;
    ZIndexModifier zIndexModifier;
    NamespaceModifier namespaceModifier;
    UserEventOnScrollModifier userEventOnScrollModifier;
    GestureForDataModifier gestureForDataModifier;
    OnAppearEventModifier onAppearEventModifier;
    ActionTriggerOnScrollModifier actionTriggerOnScrollModifier;
    OnDisappearEventModifier onDisappearEventModifier;
    OnSessionResetEventModifier onSessionResetEventModifier;
    TapUserEventModifier tapUserEventModifier;
    ContentSubscriptionModifier contentSubscriptionModifier;
};

} // namespace

QVModifiers modifierChain(const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings,
    bool embeddedInMenu)
{
    const ChainMembers members(data, contentProvider, settings, embeddedInMenu);
    QVModifiers chain;
    chain.reserve(28);
    members.forEach([&chain]<typename M>(const M& member) { chain.push_back(std::make_unique<M>(member)); });
    return chain;
}

platform::ui::View applyModifierChain(platform::ui::View content, const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings,
    bool embeddedInMenu)
{
    const ChainMembers members(data, contentProvider, settings, embeddedInMenu);
    members.forEach([&content](const QVModifier& member) {
        if (member.isApplicable()) {
            content = member.body(content);
        }
    });
    return content;
}

} // namespace vitrane::ui
