#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/ui/description/ViewNode.h"

namespace platform::ui {

class BodyContext;

// A view with a body: a small value that, when the runtime asks, describes its
// content from its fields, its state and its environment. The runtime keeps the
// component's state by its identity and calls body() again when it was marked
// dirty (a state change, a dependency that changed) or its parent re-evaluated.
class Component {
public:
    virtual ~Component() = default;

    virtual View body(BodyContext& context) const = 0;

    // The name the description prints; by default the type's name without namespaces.
    virtual std::string name() const;
    // Extra text printed after the name, in parentheses, when not empty.
    virtual std::string arguments() const { return {}; }
    // When a re-evaluated parent hands an equal value, the old content is kept
    // without running body() again (unless this component itself is dirty).
    virtual bool isEqual(const Component& other) const
    {
        (void)other;
        return false;
    }
};

// The view of a component built in place: makeView<MyComponent>(arguments...).
template <typename C, typename... Args> View makeView(Args&&... args)
{
    return View(
        ViewNode::make(ViewKind::component, ComponentPayload{std::make_shared<const C>(std::forward<Args>(args)...)}));
}

inline View makeView(std::shared_ptr<const Component> component)
{
    return View(ViewNode::make(ViewKind::component, ComponentPayload{std::move(component)}));
}

} // namespace platform::ui
