// Views on show and off: appear and disappear actions, changes handed to onChange, and the value
// receivers and preference writers an element keeps for the view it wraps, connected while it is
// on show.

#include <any>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/runtime/MainThread.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

void Reconciler::attachModifier(Element& element, bool fresh, bool wasShown, const ViewNode* previous)
{
    const Modifier& modifier = element.node->as<ModifiedPayload>().modifier;
    if (modifier.as<AnimationModifier>()) {
        sawImplicitAnimation_ = true;
    } else if (modifier.as<MatchedGeometryModifier>() && fresh) {
        matched_.push_back(tokenFor(element));
    } else if (auto change = modifier.as<OnChangeModifier>(); change && change->action) {
        if (fresh && change->initial && element.shown) {
            lifecycle_.push_back([action = change->action, value = change->value] { action(value, value); });
        } else if (previous) {
            const auto* before = previous->as<ModifiedPayload>().modifier.as<OnChangeModifier>();
            if (before && !(before->value == change->value)) {
                lifecycle_.push_back(
                    [action = change->action, from = before->value, to = change->value] { action(from, to); });
            }
        }
    }
    if (fresh ? element.shown : wasShown != element.shown) {
        showModifier(element, element.shown);
    }
}

void Reconciler::showModifier(Element& element, bool shown)
{
    const Modifier& modifier = element.node->as<ModifiedPayload>().modifier;
    if (auto appear = modifier.as<OnAppearModifier>()) {
        if (shown && appear->action) {
            lifecycle_.push_back(appear->action);
        }
    } else if (auto disappear = modifier.as<OnDisappearModifier>()) {
        if (!shown && disappear->action) {
            lifecycle_.push_back(disappear->action);
        }
    }
}

namespace {

// Whether two chains of attachments hold the same kinds of modifiers in the same order.
bool sameKinds(const ViewNode* a, const ViewNode* b)
{
    while (a && b && isAttachment(*a) && isAttachment(*b)) {
        const auto& pa = a->as<ModifiedPayload>();
        const auto& pb = b->as<ModifiedPayload>();
        if (pa.modifier.index() != pb.modifier.index()) {
            return false;
        }
        a = &pa.content.node();
        b = &pb.content.node();
    }
    return !(a && isAttachment(*a)) && !(b && isAttachment(*b));
}

// The receiver at `index` (outermost first) of a chain of attachments.
const OnReceiveModifier* receiverAt(const ViewNode* chain, std::size_t index)
{
    const OnReceiveModifier* found = nullptr;
    std::size_t at = 0;
    forEachAttachment(chain, [&](const Modifier& modifier) {
        if (const auto* receiver = modifier.as<OnReceiveModifier>(); receiver && at++ == index) {
            found = receiver;
        }
    });
    return found;
}

} // namespace

bool Reconciler::sameAttachmentKinds(const ViewNode* held, const ViewNode* wanted)
{
    return held == wanted || sameKinds(held, wanted);
}

bool Reconciler::setAttachments(Element& element, const std::shared_ptr<const ViewNode>* attached)
{
    const ViewNode* now = attached ? attached->get() : nullptr;
    if (element.attached() == now) {
        return false;
    }
    if (now) {
        element.ensureHooks().attached = *attached;
    } else {
        element.hooks->attached.reset();
        element.hooks->attachedSubscription.cancel();
        element.attachedConnected = false;
    }
    // What the element hands up may differ.
    element.clearPreferenceCache();
    return true;
}

void Reconciler::showAttachments(Element& element, bool shown)
{
    if (!element.hooks || !element.hooks->attached) {
        return;
    }
    auto& hooks = *element.hooks;
    if (!shown) {
        hooks.attachedSubscription.cancel();
        element.attachedConnected = false;
        return;
    }
    if (element.attachedConnected) {
        return;
    }
    element.attachedConnected = true;
    std::vector<const OnReceiveModifier*> receivers;
    forEachAttachment(hooks.attached.get(), [&](const Modifier& modifier) {
        if (const auto* receiver = modifier.as<OnReceiveModifier>()) {
            receivers.push_back(receiver);
        }
    });
    if (receivers.empty()) {
        return;
    }
    std::weak_ptr<detail::ElementToken> token = tokenFor(element);
    // A value reaches the action of the receiver's latest description, on the main queue (at
    // once when it comes there outside an update). The sink holds no more than it must: a page
    // keeps one per node.
    auto sink = [&](std::size_t index) -> ValueSink {
        return [token, index](const std::any& value) {
            auto deliver = [token, index, value] {
                auto t = token.lock();
                Element* e = t ? t->element : nullptr;
                if (!e || !e->hooks) {
                    return;
                }
                // The description stays alive while its action runs.
                std::shared_ptr<const ViewNode> chain = e->hooks->attached;
                if (const auto* receiver = receiverAt(chain.get(), index); receiver && receiver->action) {
                    receiver->action(value);
                }
            };
            if (DispatchQueue::isMainThread()) {
                // The reconciler lives while its elements do.
                auto t = token.lock();
                if (!t || !t->element || !t->reconciler || !*t->reconciler->building_) {
                    deliver();
                    return;
                }
            }
            DispatchQueue::main().async(deliver);
        };
    };
    // Inner receivers connect first (views appear from the inside out) and are cancelled last.
    if (receivers.size() == 1) {
        if (receivers[0]->connect) {
            hooks.attachedSubscription = receivers[0]->connect(sink(0));
        }
        return;
    }
    auto all = std::make_shared<std::vector<Subscription>>();
    for (std::size_t index = receivers.size(); index-- > 0;) {
        if (receivers[index]->connect) {
            all->push_back(receivers[index]->connect(sink(index)));
        }
    }
    hooks.attachedSubscription = Subscription([all] {
        for (auto it = all->rbegin(); it != all->rend(); ++it) {
            it->cancel();
        }
    });
}

namespace {

// Whether a container shows a child while it is shown itself.
bool showsChild(const Element& container, const Element& child, std::size_t index)
{
    if (container.kind() == ViewKind::viewThatFits) {
        return container.selection() == static_cast<int>(index);
    }
    if (container.lazy()) {
        return child.inView;
    }
    return true;
}

} // namespace

void Reconciler::setShown(Element& element, bool shown)
{
    if (element.shown == shown) {
        return;
    }
    element.shown = shown;
    // Disappearing goes from the outside in, appearing from the inside out (as when built).
    bool modified = element.kind() == ViewKind::modified;
    if (!shown) {
        showAttachments(element, false);
    }
    if (modified && !shown) {
        showModifier(element, false);
    }
    for (std::size_t i = 0; i < element.children.size(); ++i) {
        if (Element* child = element.children[i].get()) {
            setShown(*child, shown && showsChild(element, *child, i));
        }
    }
    if (modified && shown) {
        showModifier(element, true);
    }
    if (shown) {
        showAttachments(element, true);
    }
}

void Reconciler::runLifecycleEvents()
{
    requireMainThread("the view tree");
    // Actions may change state or even add more events; run until none are left.
    while (!lifecycle_.empty()) {
        auto events = std::exchange(lifecycle_, {});
        for (auto& event : events) {
            event();
        }
    }
}

void Reconciler::discard(std::unique_ptr<Element> element)
{
    if (!element) {
        return;
    }
    collectDisappear(*element);
}

void Reconciler::collectDisappear(Element& element)
{
    // Only what is on show disappears.
    if (!element.shown) {
        return;
    }
    if (auto disappear = element.modifierAs<OnDisappearModifier>(); disappear && disappear->action) {
        lifecycle_.push_back(disappear->action);
    }
    for (auto& child : element.children) {
        if (child) {
            collectDisappear(*child);
        }
    }
    for (auto& child : element.departing()) {
        collectDisappear(*child);
    }
}

} // namespace platform::ui
