#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "foundation/coding/RawValues.h"
#include "platform/ui/description/Binding.h"
#include "viewengine/page/NavigationStackState.h"

// Values the view engine hands down the view tree through the environment of platform/ui. Each
// key has a default that holds wherever no view above has set it; a value set by a view holds for
// its whole subtree until a view further down sets it again.
namespace vitrane::ui {

class CompositeSettings;

// What a navigation view offers its content. Outside any navigation view nothing is pushed and
// pushing or popping does nothing.
struct NavigationStackPresentation {
    // True in the pages a navigation view pushed, false in its root content.
    bool hasPushedPages = false;
    std::function<void(const DestinationViewDescriptor&)> push = [](const DestinationViewDescriptor&) {};
    // Pops the given destination, or the top one when none is given.
    std::function<void(const std::optional<DestinationViewDescriptor>&)> pop
        = [](const std::optional<DestinationViewDescriptor>&) {};
};

// Which way the enclosing vertical scroll container last moved.
enum class ParentVerticalScrollDirection {
    noParentScrollView, // no vertical scroll container above
    origin, // where a scroll container starts, before it reports a movement
    up,
    down,
};
constexpr auto rawValues(ParentVerticalScrollDirection)
{
    using D = ParentVerticalScrollDirection;
    return foundation::rawValueTable<D>(
        {{D::noParentScrollView, "noParentScrollView"}, {D::origin, "origin"}, {D::up, "up"}, {D::down, "down"}});
}

struct NavigationStackPresentationKey {
    using Value = NavigationStackPresentation;
    static constexpr const char* name = "navigationStackPresentation";
    static Value defaultValue() { return {}; }
};

// A scroll container keeps its direction as state of its own and hands its content a binding to
// it; outside any the binding reads noParentScrollView and ignores writes.
struct ParentVerticalScrollDirectionKey {
    using Value = platform::ui::Binding<ParentVerticalScrollDirection>;
    static constexpr const char* name = "parentVerticalScrollDirection";
    static Value defaultValue() { return Value::constant(ParentVerticalScrollDirection::noParentScrollView); }
};

// Whether the enclosing presentation is shown; outside any it reads false and ignores writes.
struct ViewPresentationBindingKey {
    using Value = platform::ui::Binding<bool>;
    static constexpr const char* name = "viewPresentationBinding";
    static Value defaultValue() { return Value::constant(false); }
};

// True inside a menu's content (the menu sets it there), false elsewhere; the common view
// behaviour hands it to the node's modifier chain.
struct EmbeddedInMenuKey {
    using Value = bool;
    static constexpr const char* name = "embeddedInMenu";
    static Value defaultValue() { return false; }
};

// The page's runtime store. The page root sets it for the whole page; views and modifiers take it
// from here instead of having it handed down by their parents. Null above any page root.
struct CompositeSettingsKey {
    using Value = std::shared_ptr<CompositeSettings>;
    static constexpr const char* name = "compositeSettings";
    static Value defaultValue() { return nullptr; }
};

} // namespace vitrane::ui
