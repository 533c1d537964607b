// The keyboard focus: the view that has it, Tab and Shift-Tab moving it on in tree order, and the
// keys and typed text it takes.

#include <algorithm>

#include "platform/ui/input/EventRouter.h"
#include "platform/ui/input/EventRouterImpl.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

Element* EventRouter::focusedElement() const
{
    Element* e = live(focused_);
    return e && e->modifierAs<FocusableModifier>() && !e->departed ? e : nullptr;
}

void EventRouter::setFocus(Element* element)
{
    Element* old = focusedElement();
    if (old == element) {
        return;
    }
    focused_ = element ? reconciler_.tokenFor(*element) : std::weak_ptr<detail::ElementToken>();
    if (old) {
        // The handler may re-evaluate the view: its description, which holds the handler, stays
        // alive while it runs.
        auto runningDescription = old->node;
        if (auto f = old->modifierAs<FocusableModifier>(); f && f->onFocusChange) {
            f->onFocusChange(false);
        }
    }
    if (Element* now = focusedElement()) {
        // The handler may re-evaluate the view: its description, which holds the handler, stays
        // alive while it runs.
        auto runningDescription = now->node;
        if (auto f = now->modifierAs<FocusableModifier>(); f && f->onFocusChange) {
            f->onFocusChange(true);
        }
    }
}

namespace {

// The focusable views that can take the focus, in tree order.
void collectFocusable(Element& e, std::vector<Element*>& out)
{
    if (!e.shown || e.modifierAs<HiddenModifier>()) {
        return;
    }
    if (e.modifierAs<FocusableModifier>() && !e.environment.get<DisabledKey>()) {
        out.push_back(&e);
    }
    for (auto& child : e.children) {
        if (child) {
            collectFocusable(*child, out);
        }
    }
}

} // namespace

void EventRouter::moveFocus(bool forward)
{
    std::vector<Element*> all;
    if (Element* root = reconciler_.root()) {
        collectFocusable(*root, all);
    }
    if (all.empty()) {
        return;
    }
    auto at = std::find(all.begin(), all.end(), focusedElement());
    std::size_t index;
    if (at == all.end()) {
        index = forward ? 0 : all.size() - 1;
    } else {
        auto i = static_cast<std::size_t>(at - all.begin());
        index = forward ? (i + 1) % all.size() : (i + all.size() - 1) % all.size();
    }
    setFocus(all[index]);
}

bool EventRouter::keyDown(const KeyStroke& key)
{
    if (Element* e = focusedElement()) {
        // The handler may re-evaluate the view: its description, which holds the handler, stays
        // alive while it runs.
        auto runningDescription = e->node;
        if (auto f = e->modifierAs<FocusableModifier>(); f && f->onKey && f->onKey(key)) {
            return true;
        }
    }
    if (key.key == "Tab" || key.key == "ISO_Left_Tab") {
        moveFocus(!key.shift && key.key == "Tab");
        return true;
    }
    if (key.key == "Escape") {
        if (dismissTopmost(false, {})) {
            return true;
        }
        if (focusedElement()) {
            setFocus(nullptr);
            return true;
        }
    }
    return false;
}

bool EventRouter::insertText(const std::string& text)
{
    Element* e = focusedElement();
    auto f = e ? e->modifierAs<FocusableModifier>() : nullptr;
    if (!f || !f->onText) {
        return false;
    }
    // The handler may re-evaluate the view: its description, which holds the handler, stays alive
    // while it runs.
    auto runningDescription = e->node;
    f->onText(text);
    return true;
}

} // namespace platform::ui
