#pragma once

#include <functional>
#include <utility>

#include "platform/ui/description/Subscription.h"

namespace platform::ui {

// A read-write reference to a value kept elsewhere (a view's state, a model's property). It may
// say how to hear of changes made elsewhere, so that a control showing it can follow them.
template <typename T> class Binding {
public:
    Binding(std::function<T()> get, std::function<void(T)> set, ChangeHook changes = {})
        : get_(std::move(get))
        , set_(std::move(set))
        , changes_(std::move(changes))
    {
    }
    static Binding constant(T value)
    {
        return Binding([value] { return value; }, [](T) {});
    }

    T get() const { return get_(); }
    void set(T value) const { set_(std::move(value)); }
    // Connects to the source's change announcements; empty when the owner of the value
    // re-evaluates the views that show it anyway (a view's state).
    const ChangeHook& changes() const { return changes_; }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    ChangeHook changes_;
};

} // namespace platform::ui
