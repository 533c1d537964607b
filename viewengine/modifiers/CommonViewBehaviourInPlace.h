#pragma once

#include <memory>

#include "platform/ui/description/View.h"

namespace platform::ui {
class BodyContext;
}

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// The common behaviour (applyCommonViewBehaviour) evaluated in the caller's own body instead of a
// component of its own: one element, one component state and its watches less per node. The
// caller's body must already depend on the node and on the page's store (when there is one); this
// adds the device orientation. For views whose body does nothing the orientation or the store
// could make it do differently (a text), so that evaluating it again when they change costs
// time only.
platform::ui::View applyCommonViewBehaviourInPlace(platform::ui::BodyContext& context,
    const platform::ui::View& content, const std::shared_ptr<ViewData>& viewData,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings);

} // namespace vitrane::ui
