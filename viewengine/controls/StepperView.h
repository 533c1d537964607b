#pragma once

#include <memory>
#include <optional>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "viewengine/controls/ValueControl.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// A stepper titled with the provider's text for the node's name, bound to the stepper value of
// the node's state record, over the node's (resolved) range and step. Presses stay within the
// range without snapping; the end of each press runs the node's own actions and reports its
// value-changed event. A range given backwards forms none (the stored value is shown disabled);
// a negative step or one that is not a number changes nothing.
class StepperView final : public ValueControl {
public:
    StepperView(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider, std::optional<platform::ui::GeometryProxy> geometry);

    // True when a press begins (nothing happens), false when it ends.
    void editingChanged(bool editing) const;
    void registerStateProperty() const;
    // Writes go through the node, which announces the change.
    platform::ui::Binding<double> value() const;

    platform::ui::View body() const;
};

// The stepper of a node where it stands, with the page's store of the environment.
platform::ui::View stepperView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry = std::nullopt);

} // namespace vitrane::ui
