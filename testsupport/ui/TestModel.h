#pragma once

#include <utility>

#include "platform/reactive/ObservableObject.h"
#include "platform/ui/runtime/Observation.h"

namespace testsupport::ui {

// A value the test owns, bound to controls: its changes re-evaluate the views that read it.
template <typename T> struct Model : platform::ObservableObject {
    explicit Model(T initial)
        : value(this, std::move(initial))
    {
    }
    platform::Published<T> value;
    platform::ui::Binding<T> binding() { return platform::ui::bind(value); }
};

} // namespace testsupport::ui
