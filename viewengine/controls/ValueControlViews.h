#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Color.h"

// What the value controls (toggle, slider, stepper, date picker) share: where their value is
// found by the page, how its change is reported, and their registration in the factory.
namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class StateProperty;
class ViewBuilders;
class ViewData;
struct UserEvent;

// Puts the node's state record in the page's store under the node's state key, replacing what
// is there; announces nothing (the store's state records are not observed).
void registerStateProperty(CompositeSettings& settings, const ViewData& data);

// A field of the node's state record, written back through the node so that it announces the
// change and the views observing it render again. Made for the double and date fields.
template <typename T>
platform::ui::Binding<T> statePropertyBinding(const std::shared_ptr<ViewData>& data, T StateProperty::*field);

// A value control's view as it stands in the page: on the background colour (centred) when there
// is one, with the common view behaviour, registering the node's state record on appear.
platform::ui::View valueControlView(platform::ui::View control, const std::optional<platform::ui::Color>& background,
    const std::shared_ptr<ViewData>& data, const std::shared_ptr<ContentProvider>& contentProvider,
    const std::shared_ptr<CompositeSettings>& settings);

// Reports the first of the events whose trigger is "valueChanged", with "value" set to the text;
// without one nothing is reported.
void reportValueChanged(const std::vector<UserEvent>& events, const std::string& value, const ViewData& data,
    const ContentProvider& contentProvider);

// The shortest decimal that reads back as the same number; a whole number keeps ".0" (3 gives
// "3.0", 0.25 gives "0.25"). Very large or small numbers use an exponent ("1e+300").
std::string shortestDecimalText(double value);

// The toggle, slider, stepper and date picker views.
void registerValueControlViews(ViewBuilders& builders);

} // namespace vitrane::ui
