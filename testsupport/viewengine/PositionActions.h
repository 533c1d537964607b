#pragma once

#include <string>
#include <utility>

#include "viewengine/actions/ScrollPositionActionInfo.h"

namespace testsupport {

// A position action whose action publishes `key` on the page's action publisher when it runs.
inline vitrane::ui::ScrollPositionAction positionAction(std::string key,
    vitrane::ui::ScrollPositionAction::ScreenEdge edge, vitrane::ui::ScrollPositionAction::Trigger trigger,
    bool retrigger)
{
    vitrane::ui::ScrollPositionAction positionAction;
    positionAction.edge = edge;
    positionAction.trigger = trigger;
    positionAction.retrigger = retrigger;
    positionAction.action.key = std::move(key);
    return positionAction;
}

} // namespace testsupport
