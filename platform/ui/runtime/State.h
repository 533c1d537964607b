#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

#include "platform/ui/description/Binding.h"
#include "platform/ui/runtime/Invalidator.h"

namespace platform::ui {

namespace detail {
template <typename T> struct StateBox {
    T value;
    Invalidator invalidate;
};
} // namespace detail

// A value that belongs to one view, kept by the runtime as long as the view
// keeps its identity. Setting a different value re-evaluates the view on the
// next main-queue turn. Copies (for example in handlers) refer to the same value.
template <typename T> class State {
public:
    explicit State(std::shared_ptr<detail::StateBox<T>> box)
        : box_(std::move(box))
    {
    }

    const T& get() const { return box_->value; }
    const T& operator*() const { return box_->value; }
    const T* operator->() const { return &box_->value; }

    void set(T value) const
    {
        if constexpr (std::equality_comparable<T>) {
            if (box_->value == value) {
                return;
            }
        }
        box_->value = std::move(value);
        box_->invalidate();
    }
    // Changes the value in place and re-evaluates the view.
    template <typename F> void update(F&& change) const
    {
        std::forward<F>(change)(box_->value);
        box_->invalidate();
    }

    Binding<T> binding() const
    {
        auto box = box_;
        State self(box);
        return Binding<T>([box] { return box->value; }, [self](T v) { self.set(std::move(v)); });
    }

private:
    std::shared_ptr<detail::StateBox<T>> box_;
};

} // namespace platform::ui
