#pragma once

#include <memory>

#include "platform/reactive/ObservableObject.h"
#include "platform/ui/description/Binding.h"
#include "platform/ui/description/Subscription.h"

namespace platform::ui {

// Dependencies on observable objects, for BodyContext::dependOn().

// The view is re-evaluated whenever the object announces a change of any of
// its properties.
inline ChangeHook observing(const ObservableObject& object)
{
    return [&object](std::function<void()> invalidate) {
        auto token = std::make_shared<AnyCancellable>(
            object.objectWillChange().sink([invalidate = std::move(invalidate)](const Void&) { invalidate(); }));
        return Subscription([token] { token->cancel(); });
    };
}

// The view is re-evaluated only when this one property changes. The property's
// publisher starts with the current value, which the view has just read: that
// first value is not a change.
template <typename T> ChangeHook observing(const Published<T>& property)
{
    return [&property](std::function<void()> invalidate) {
        auto token = std::make_shared<AnyCancellable>(
            property.publisher().sink([invalidate = std::move(invalidate), first = true](const T&) mutable {
                if (std::exchange(first, false)) {
                    return;
                }
                invalidate();
            }));
        return Subscription([token] { token->cancel(); });
    };
}

// A binding to a published property: reads and writes it, and lets the control that shows it
// follow changes made elsewhere.
template <typename T> Binding<T> bind(Published<T>& property)
{
    return Binding<T>([&property] { return property.get(); }, [&property](T value) { property.set(std::move(value)); },
        observing(property));
}

} // namespace platform::ui
