#include "viewengine/modifiers/ModifierChain.h"

#include <utility>

#include "viewengine/accessibility/AccessibilityModifiers.h"
#include "viewengine/modifiers/AppearanceEventModifiers.h"
#include "viewengine/modifiers/AppearanceModifiers.h"
#include "viewengine/modifiers/ChainModifiers.h"
#include "viewengine/modifiers/FrameModifiers.h"
#include "viewengine/modifiers/GestureModifiers.h"
#include "viewengine/modifiers/ScrollPositionTriggerModifier.h"
#include "viewengine/modifiers/SpacingModifiers.h"
#include "viewengine/modifiers/TransitionModifiers.h"

namespace vitrane::ui {

QVModifiers modifierChain(const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings,
    bool embeddedInMenu)
{
    const auto& d = data;
    const auto& p = contentProvider;
    const auto& s = settings;
    QVModifiers chain;
    chain.reserve(28);
    chain.push_back(std::make_unique<InfiniteFrameModifier>(s, d, p));
    chain.push_back(std::make_unique<FrameModifier>(nullptr, s, d, p));
    chain.push_back(std::make_unique<IgnoreSafeAreaInsetModifier>(s, d, p));
    chain.push_back(std::make_unique<FixedSizeModifier>(s, d, p));
    chain.push_back(std::make_unique<CornerRadiusModifier>(s, d, p));
    chain.push_back(std::make_unique<ShadowModifier>(d, p));
    chain.push_back(std::make_unique<PaddingModifier>(s, d, p));
    chain.push_back(std::make_unique<OffsetModifier>(s, d, p));
    chain.push_back(std::make_unique<OpacityModifier>(s, d, p));
    chain.push_back(std::make_unique<RotationModifier>(d, p));
    chain.push_back(std::make_unique<ScaleEffectModifier>(s, d, p));
    chain.push_back(std::make_unique<LayoutPriorityModifier>(d, p));
    chain.push_back(std::make_unique<ColorSchemeModifier>(d, p));
    chain.push_back(std::make_unique<TransitionModifier>(d, p));
    chain.push_back(std::make_unique<AnimationModifier>(d, p));
    chain.push_back(std::make_unique<AccessibilityModifier>(s, d, p));
    chain.push_back(std::make_unique<ViewIdModifier>(d, p));
    chain.push_back(std::make_unique<DisabledModifier>(s, d, p));
    chain.push_back(std::make_unique<ZIndexModifier>(s, d, p));
    chain.push_back(std::make_unique<NamespaceModifier>(s, d, p));
    chain.push_back(std::make_unique<UserEventOnScrollModifier>(s, d, p));
    chain.push_back(std::make_unique<GestureForDataModifier>(s, d, p, embeddedInMenu));
    chain.push_back(std::make_unique<OnAppearEventModifier>(s, d, p));
    chain.push_back(std::make_unique<ActionTriggerOnScrollModifier>(s, d, p));
    chain.push_back(std::make_unique<OnDisappearEventModifier>(s, d, p));
    chain.push_back(std::make_unique<OnSessionResetEventModifier>(s, d, p));
    chain.push_back(std::make_unique<TapUserEventModifier>(d, p));
    chain.push_back(std::make_unique<ContentSubscriptionModifier>(d, p));
    return chain;
}

platform::ui::View applyModifierChain(platform::ui::View content, const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings,
    bool embeddedInMenu)
{
    return applyModifiers(std::move(content), modifierChain(data, contentProvider, settings, embeddedInMenu));
}

} // namespace vitrane::ui
