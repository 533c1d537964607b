#pragma once

#include <memory>

#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

// The children of a form node as the rows of one grouped form, in order and known by position,
// each through the factory with the form's own provider and no geometry (a section child is a
// child like any other); the form's colour (through its variations, centred) behind it when that
// resolves; then the common behaviour.
class FormView final : public NodeView {
public:
    using NodeView::NodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

} // namespace vitrane::ui
