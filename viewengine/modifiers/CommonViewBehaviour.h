#pragma once

#include <memory>

#include "platform/ui/description/View.h"
#include "viewengine/provider/ContentProviderUpdateInfo.h"

namespace platform::ui {
class BodyContext;
}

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
// The same for a view described in the body of a component that already depends on the node and
// the page's store. Where nothing of the behaviour can change with the device's orientation (no
// variation under an orientation condition, no hiding or frame for an orientation), it is decided
// in that body instead of a component of its own, with its dependencies on that component (which
// a turn then leaves alone); otherwise it keeps its own component, which follows the orientation.
// A node that starts or stops following the orientation changes, so the caller's next body takes
// the other form.
platform::ui::View applyCommonViewBehaviour(const platform::ui::View& content,
    const std::shared_ptr<ViewData>& viewData, const std::shared_ptr<ContentProvider>& contentProvider,
    const std::shared_ptr<CompositeSettings>& settings, platform::ui::BodyContext& context);

} // namespace vitrane::ui
