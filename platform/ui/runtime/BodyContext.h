#pragma once

#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "platform/ui/description/Subscription.h"
#include "platform/ui/graphics/Animation.h"
#include "platform/ui/runtime/EnvironmentValues.h"
#include "platform/ui/runtime/Invalidator.h"
#include "platform/ui/runtime/State.h"

namespace platform::ui {

namespace detail {

// What the runtime keeps for one component between evaluations.
struct ComponentState {
    struct Slot {
        const std::type_info* type = nullptr;
        std::shared_ptr<void> box;
    };
    std::vector<Slot> slots;
    std::vector<Subscription> dependencies;
    bool dirty = false;
    // The animation of the transaction that marked it dirty (none outside withAnimation): its
    // next evaluation animates with it.
    std::optional<Animation> changeAnimation;
    std::size_t evaluations = 0;
};

} // namespace detail

// What a component's body can reach while it runs: its state, its environment
// and the things it depends on.
class BodyContext {
public:
    BodyContext(detail::ComponentState& state, const EnvironmentValues& environment, Invalidator invalidator)
        : state_(state)
        , environment_(environment)
        , invalidator_(std::move(invalidator))
    {
    }

    // The view's own state: the n-th call of an evaluation returns the n-th
    // value, made from `initial` the first time (so call it in a fixed order).
    template <typename T> State<T> state(T initial = T{})
    {
        std::size_t index = nextSlot_++;
        if (index >= state_.slots.size()) {
            state_.slots.resize(index + 1);
        }
        auto& slot = state_.slots[index];
        if (!slot.box || *slot.type != typeid(T)) {
            slot.type = &typeid(T);
            slot.box = std::make_shared<detail::StateBox<T>>(detail::StateBox<T>{std::move(initial), invalidator_});
        }
        return State<T>(std::static_pointer_cast<detail::StateBox<T>>(slot.box));
    }

    template <typename Key> typename Key::Value environment() const { return environment_.get<Key>(); }
    const EnvironmentValues& environmentValues() const { return environment_; }

    // Re-evaluates this view whenever the source announces a change. The
    // connection lasts until the next evaluation (which connects again) or until
    // the view goes away.
    void dependOn(const ChangeHook& connect) { newDependencies_.push_back(connect(invalidator_)); }

    // Marks this view for re-evaluation (from a handler, a timer, another thread).
    const Invalidator& invalidator() const { return invalidator_; }

    // Used by the runtime after the body returned.
    std::vector<Subscription> takeDependencies() { return std::move(newDependencies_); }

private:
    detail::ComponentState& state_;
    const EnvironmentValues& environment_;
    Invalidator invalidator_;
    std::size_t nextSlot_ = 0;
    std::vector<Subscription> newDependencies_;
};

} // namespace platform::ui
