#pragma once

#include <memory>

#include "platform/ui/description/View.h"
#include "viewengine/provider/ContentProviderUpdateInfo.h"

namespace vitrane::ui {

class CompositeSettings;

// What every view of a node ends its body with, innermost first: visibility, the node's modifier
// chain, its entrance animation, and the reactions that make the node announce a change (page
// state, observed property, content updates, orientation for orientation-dependent nodes). The
// reactions live as long as the view. Last, the view reports its bounds under the node's identifier
// (ViewBoundsPreferenceKey).
platform::ui::View applyCommonViewBehaviour(const platform::ui::View& content,
    const std::shared_ptr<ViewData>& viewData, const std::shared_ptr<ContentProvider>& contentProvider,
    const std::shared_ptr<CompositeSettings>& settings);

} // namespace vitrane::ui
