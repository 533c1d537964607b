// Presentations: the surface a presentation modifier shows while it is presented, and the
// presenting views in the order they presented.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

void Reconciler::buildPresentation(
    Element& element, const PresentationModifier& presentation, const EnvironmentValues& environment)
{
    bool presented = presentation.isPresented && presentation.isPresented();
    // A binding to a model that changes elsewhere brings the presentation up to date: the
    // nearest view with a body around it is evaluated again.
    if (element.hooks && element.hooks->readers) {
        element.hooks->readers->bindingChanges.reset();
    }
    if (presentation.changes) {
        Element* owner = element.parent;
        while (owner && !owner->component) {
            owner = owner->parent;
        }
        if (owner) {
            element.ensureHooks().ensureReaders().bindingChanges
                = std::make_unique<Subscription>(presentation.changes(Invalidator(tokenFor(*owner))));
        }
    }
    if (!presented) {
        if (element.children.size() > 1) {
            auto surface = std::move(element.children[1]);
            element.children.resize(1);
            remove(&element, std::move(surface));
            if (presentation.onDismiss) {
                lifecycle_.push_back(presentation.onDismiss);
            }
        }
        return;
    }
    // Inside, dismissing closes this presentation.
    EnvironmentValues inside
        = environment.with<DismissKey>(DismissAction{presentation.dismiss}).with<IsPresentedKey>(true);
    bool fresh = element.children.size() < 2 || !element.children[1];
    if (element.children.size() < 2) {
        element.children.resize(2);
    }
    element.children[1] = build(presentation.content ? presentation.content() : View(), &element,
        std::move(element.children[1]), inside, {}, element.shown);
    element.children[1]->presentedSurface = true;
    if (fresh) {
        // Presented (again) now: on top of everything presented before.
        std::erase_if(presented_, [&](const std::weak_ptr<detail::ElementToken>& weak) {
            auto token = weak.lock();
            return !token || token->element == &element;
        });
        presented_.push_back(tokenFor(element));
    }
}

Element* Reconciler::presentedSurface(Element& presenter)
{
    return presenter.modifierAs<PresentationModifier>() && presenter.children.size() > 1 ? presenter.children[1].get()
                                                                                         : nullptr;
}

std::vector<Element*> Reconciler::presentations()
{
    std::vector<Element*> live;
    std::erase_if(presented_, [&](const std::weak_ptr<detail::ElementToken>& weak) {
        auto token = weak.lock();
        Element* e = token ? token->element : nullptr;
        if (!e || !e->modifierAs<PresentationModifier>()) {
            return true;
        }
        bool leaving = std::any_of(
            e->departing().begin(), e->departing().end(), [](const auto& d) { return d->presentedSurface; });
        if (!presentedSurface(*e) && !leaving) {
            return true;
        }
        live.push_back(e);
        return false;
    });
    return live;
}

} // namespace platform::ui
