#pragma once

#include <memory>

#include "viewengine/modifiers/QVModifier.h"

namespace vitrane::ui {

// The 28 modifiers every view gets, in their fixed order (the first innermost), built afresh for
// each evaluation of the view. applyModifiers leaves out those with nothing to do for the node.
// `embeddedInMenu` is the environment's value for the view, read by the gesture modifier.
QVModifiers modifierChain(const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings,
    bool embeddedInMenu = false);

// The view with its node's chain applied.
platform::ui::View applyModifierChain(platform::ui::View content, const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings,
    bool embeddedInMenu = false);

} // namespace vitrane::ui
