#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/reactive/ObjectWatch.h"
#include "platform/ui/description/Subscription.h"
#include "platform/ui/graphics/Animation.h"
#include "platform/ui/runtime/EnvironmentValues.h"
#include "platform/ui/runtime/Invalidator.h"
#include "platform/ui/runtime/State.h"

namespace platform {
class ObservableObject;
template <typename T> class Published;
} // namespace platform

namespace platform::ui {

namespace detail {

struct ElementToken;

// What a watch calls on a change: marks the view of the element token it is given.
void invalidateWatcher(const std::shared_ptr<void>& token);

// What the runtime keeps for one component between evaluations. A page has thousands of
// components, nearly all of them without state or change hooks of their own and hardly any of
// them changed inside an animation: those are held apart.
struct ComponentState {
    struct Slot {
        const std::type_info* type = nullptr;
        std::shared_ptr<void> box;
    };
    struct Held {
        std::vector<Slot> slots;
        std::vector<Subscription> dependencies;
        // The animation of the transaction that marked it dirty (none outside withAnimation):
        // its next evaluation animates with it.
        std::unique_ptr<Animation> changeAnimation;
    };
    // State, dependencies on change hooks and the animation of a change: made when first needed.
    std::unique_ptr<Held> held;
    Held& ensureHeld()
    {
        if (!held) {
            held = std::make_unique<Held>();
        }
        return *held;
    }
    // Dependencies on observable objects and published properties: an entry in their lists each.
    std::vector<ObjectWatch> watches;
    // The component element's token (Element::token).
    std::shared_ptr<ElementToken> token;
    std::uint32_t evaluations = 0;
    bool dirty = false;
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
        auto& slots = state_.ensureHeld().slots;
        if (index >= slots.size()) {
            slots.resize(index + 1);
        }
        auto& slot = slots[index];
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
    // The same for an observable object (any of its properties) or one published property, at the
    // cost of an entry in its list: what views depending on page objects use, by the thousand.
    // A source this evaluation already depends on is not watched twice (bodies described inside
    // another component's body, such as a view's common behaviour, name the same sources again).
    template <typename Object>
    requires std::is_base_of_v<ObservableObject, Object>
    void dependOn(const Object& object)
    {
        if (noteWatched(&object)) {
            newWatches_.push_back(object.watch(std::weak_ptr<void>(invalidator_.token()), &detail::invalidateWatcher));
        }
    }
    template <typename T> void dependOn(const Published<T>& property)
    {
        if (noteWatched(&property)) {
            newWatches_.push_back(
                property.watch(std::weak_ptr<void>(invalidator_.token()), &detail::invalidateWatcher));
        }
    }

    // Marks this view for re-evaluation (from a handler, a timer, another thread).
    const Invalidator& invalidator() const { return invalidator_; }

    // Used by the runtime after the body returned.
    std::vector<Subscription> takeDependencies() { return std::move(newDependencies_); }
    std::vector<ObjectWatch> takeWatches() { return std::move(newWatches_); }

private:
    // Whether `source` is new to this evaluation, noting it. The first few sources are noted (a
    // body rarely watches more); past them a repeat costs a second entry, nothing worse.
    bool noteWatched(const void* source)
    {
        const auto end = watched_.begin() + watchedCount_;
        if (std::find(watched_.begin(), end, source) != end) {
            return false;
        }
        if (watchedCount_ < watched_.size()) {
            watched_[watchedCount_++] = source;
        }
        return true;
    }

    detail::ComponentState& state_;
    const EnvironmentValues& environment_;
    Invalidator invalidator_;
    std::size_t nextSlot_ = 0;
    std::vector<Subscription> newDependencies_;
    std::vector<ObjectWatch> newWatches_;
    std::array<const void*, 6> watched_{};
    std::size_t watchedCount_ = 0;
};

} // namespace platform::ui
