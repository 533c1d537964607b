#include "platform/ui/host/ViewHost.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Describe.h"
#include "platform/ui/input/EventRouter.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/render/DisplayListBuilder.h"
#include "platform/ui/render/Painter.h"
#include "platform/ui/runtime/MainThread.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

struct ViewHost::Impl : std::enable_shared_from_this<ViewHost::Impl> {
    View root;
    Size size;
    EnvironmentValues environment;
    std::unique_ptr<Reconciler> reconciler;
    std::unique_ptr<LayoutEngine> layout;
    std::unique_ptr<EventRouter> events;
    std::function<void()> didUpdate;
    bool scheduled = false;
    bool rootChanged = true;
    bool layoutNeeded = true;
    bool updating = false;

    void requestUpdate()
    {
        if (scheduled) {
            return;
        }
        scheduled = true;
        std::weak_ptr<Impl> weak = weak_from_this();
        DispatchQueue::main().async([weak] {
            if (auto self = weak.lock()) {
                self->scheduled = false;
                self->update();
            }
        });
    }

    void update()
    {
        if (updating) {
            return;
        }
        updating = true;
        bool changed = false;
        if (rootChanged) {
            rootChanged = false;
            reconciler->setRoot(root, environment);
            changed = true;
        }
        changed = reconciler->evaluateDirty() || changed;
        // Pictures that arrived since the last pass.
        changed = reconciler->takeLayoutRequest() || changed;
        if (changed || layoutNeeded) {
            relayout();
            reducePreferences();
        }
        updating = false;
        reconciler->runLifecycleEvents();
        if ((changed || layoutNeeded) && didUpdate) {
            didUpdate();
        }
        layoutNeeded = false;
    }

    void relayout()
    {
        if (Element* r = reconciler->root()) {
            layout->layout(*r, size);
        }
    }

    void reducePreferences()
    {
        if (Element* r = reconciler->root()) {
            visitReaders(*r);
        }
    }

    void visitReaders(Element& e)
    {
        if (auto reader = e.modifierAs<OnPreferenceChangeModifier>(); reader && !e.children.empty()) {
            ErasedValue value = preferenceValue(*e.children[0], reader->ops);
            if (!e.lastPreference || !(*e.lastPreference == value)) {
                e.lastPreference = value;
                if (reader->action) {
                    auto action = reader->action;
                    action(value);
                }
            }
        }
        for (auto& child : e.children) {
            if (child) {
                visitReaders(*child);
            }
        }
    }

    // A view's value for a key: its own preference when it sets one, otherwise its children's values combined in order.
    ErasedValue preferenceValue(Element& e, const PreferenceOps& ops)
    {
        if (auto p = e.modifierAs<PreferenceModifier>(); p && p->ops.key == ops.key) {
            return p->anchored ? p->anchored(e.frame) : p->value;
        }
        ErasedValue value = ops.defaultValue();
        for (auto& child : e.children) {
            if (!child) {
                continue;
            }
            if (e.kind() == ViewKind::viewThatFits && child.get() != selected(e)) {
                continue;
            }
            if (!hasPreference(*child, ops)) {
                continue;
            }
            value = ops.reduce(value, preferenceValue(*child, ops));
        }
        return value;
    }

    static Element* selected(Element& e)
    {
        return e.selection >= 0 && static_cast<std::size_t>(e.selection) < e.children.size()
            ? e.children[static_cast<std::size_t>(e.selection)].get()
            : nullptr;
    }

    static bool hasPreference(Element& e, const PreferenceOps& ops)
    {
        if (auto p = e.modifierAs<PreferenceModifier>(); p && p->ops.key == ops.key) {
            return true;
        }
        for (auto& child : e.children) {
            if (child && hasPreference(*child, ops)) {
                return true;
            }
        }
        return false;
    }

    void afterScroll()
    {
        relayout();
        reducePreferences();
        reconciler->runLifecycleEvents();
        if (didUpdate) {
            didUpdate();
        }
    }
};

ViewHost::ViewHost(const View& root, Size size, EnvironmentValues environment)
    : impl_(std::make_shared<Impl>())
{
    requireMainThread("ViewHost");
    impl_->root = root;
    impl_->size = size;
    impl_->environment = std::move(environment);
    Impl* impl = impl_.get();
    impl_->reconciler = std::make_unique<Reconciler>([impl] { impl->requestUpdate(); });
    impl_->layout = std::make_unique<LayoutEngine>(*impl_->reconciler);
    impl_->events
        = std::make_unique<EventRouter>([impl] { return impl->reconciler->root(); }, [impl] { impl->afterScroll(); });
    impl_->update();
}

ViewHost::~ViewHost()
{
    requireMainThread("ViewHost");
    // The router goes first: its pending long press refers to the tree.
    impl_->events.reset();
}

void ViewHost::setRoot(const View& root)
{
    requireMainThread("ViewHost");
    impl_->root = root;
    impl_->rootChanged = true;
    impl_->update();
}

void ViewHost::setSize(Size size)
{
    requireMainThread("ViewHost");
    if (impl_->size == size) {
        return;
    }
    impl_->size = size;
    impl_->layoutNeeded = true;
    impl_->update();
}

Size ViewHost::size() const
{
    requireMainThread("ViewHost");
    return impl_->size;
}

void ViewHost::setEnvironment(EnvironmentValues environment)
{
    requireMainThread("ViewHost");
    impl_->environment = std::move(environment);
    impl_->rootChanged = true;
    impl_->update();
}

void ViewHost::update()
{
    requireMainThread("ViewHost");
    impl_->update();
}

bool ViewHost::needsUpdate() const
{
    requireMainThread("ViewHost");
    return impl_->reconciler->hasDirty() || impl_->reconciler->hasLayoutRequest() || impl_->rootChanged;
}

void ViewHost::setDidUpdate(std::function<void()> didUpdate)
{
    impl_->didUpdate = std::move(didUpdate);
}

namespace {

void describeElement(const Element& e, const std::string& label, int depth, std::string& out)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (!label.empty()) {
        out += "[" + label + "] ";
    }
    out += describeNodeLine(*e.node);
    out += '\n';
    if (e.kind() == ViewKind::section && e.children.size() >= 2) {
        if (e.children[0]->kind() != ViewKind::empty) {
            describeElement(*e.children[0], "header", depth + 1, out);
        }
        for (std::size_t i = 2; i < e.children.size(); ++i) {
            describeElement(*e.children[i], "", depth + 1, out);
        }
        if (e.children[1]->kind() != ViewKind::empty) {
            describeElement(*e.children[1], "footer", depth + 1, out);
        }
        return;
    }
    std::vector<std::string> labels(e.children.size());
    if (e.kind() == ViewKind::modified) {
        auto secondary = e.modifier()->secondaryViews();
        for (std::size_t i = 0; i < secondary.size() && i + 1 < labels.size(); ++i) {
            labels[i + 1] = secondary[i].first;
        }
    } else if (e.kind() == ViewKind::group && e.node->as<GroupPayload>().forEach) {
        for (std::size_t i = 0; i < e.children.size(); ++i) {
            labels[i] = "id: " + e.children[i]->id.description();
        }
    }
    for (std::size_t i = 0; i < e.children.size(); ++i) {
        if (e.children[i]) {
            describeElement(*e.children[i], labels[i], depth + 1, out);
        }
    }
}

template <typename F> void visit(Element& e, F&& f)
{
    f(e);
    for (auto& child : e.children) {
        if (child) {
            visit(*child, f);
        }
    }
}

// Like visit, but only through what layout placed: a view-that-fits places the child it chose.
template <typename F> void visitPlaced(Element& e, F&& f)
{
    f(e);
    for (std::size_t i = 0; i < e.children.size(); ++i) {
        if (e.children[i] && (e.kind() != ViewKind::viewThatFits || e.selection == static_cast<int>(i))) {
            visitPlaced(*e.children[i], f);
        }
    }
}

// The ids that name an element: a for-each item's id names the item's whole
// view, an id modifier the view it wraps (whose frame it shares).
template <typename F> void forEachName(const Element& e, F&& f)
{
    if (e.forEachItem && !e.id.isEmpty()) {
        f(e.id);
    }
    if (auto id = e.modifierAs<IdModifier>(); id && !(e.forEachItem && id->id == e.id)) {
        f(id->id);
    }
}

bool isNamed(const Element& e, const ViewId& id)
{
    bool named = false;
    forEachName(e, [&](const ViewId& name) { named = named || name == id; });
    return named;
}

} // namespace

std::string ViewHost::description() const
{
    requireMainThread("ViewHost");
    std::string out;
    if (Element* root = impl_->reconciler->root()) {
        describeElement(*root, "", 0, out);
    }
    return out;
}

std::optional<Rect> ViewHost::frame(const ViewId& id) const
{
    requireMainThread("ViewHost");
    std::optional<Rect> found;
    if (Element* root = impl_->reconciler->root()) {
        visitPlaced(*root, [&](Element& e) {
            if (!found && !id.isEmpty() && isNamed(e, id)) {
                found = e.frame;
            }
        });
    }
    return found;
}

std::vector<std::pair<ViewId, Rect>> ViewHost::frames() const
{
    requireMainThread("ViewHost");
    std::vector<std::pair<ViewId, Rect>> out;
    if (Element* root = impl_->reconciler->root()) {
        visitPlaced(
            *root, [&](Element& e) { forEachName(e, [&](const ViewId& id) { out.emplace_back(id, e.frame); }); });
    }
    return out;
}

std::optional<Rect> ViewHost::frameWithAccessibilityIdentifier(const std::string& accessibilityIdentifier) const
{
    requireMainThread("ViewHost");
    std::optional<Rect> found;
    if (Element* root = impl_->reconciler->root()) {
        visitPlaced(*root, [&](Element& e) {
            auto a = e.modifierAs<AccessibilityModifier>();
            if (!found && a && a->attribute == AccessibilityModifier::Attribute::identifier
                && a->text == accessibilityIdentifier) {
                found = e.frame;
            }
        });
    }
    return found;
}

DisplayList ViewHost::displayList() const
{
    requireMainThread("ViewHost");
    Element* root = impl_->reconciler->root();
    return root ? DisplayListBuilder::build(*root, impl_->size) : DisplayList();
}

Bitmap ViewHost::render(double scale, std::optional<Color> background) const
{
    requireMainThread("ViewHost");
    return Painter::paint(displayList(), impl_->size, scale, background);
}

bool ViewHost::tap(Point point)
{
    requireMainThread("ViewHost");
    impl_->events->pointerDown(point);
    return impl_->events->pointerUp(point);
}

void ViewHost::pointerDown(Point point)
{
    requireMainThread("ViewHost");
    impl_->events->pointerDown(point);
}
void ViewHost::pointerMove(Point point)
{
    requireMainThread("ViewHost");
    impl_->events->pointerMove(point);
}
bool ViewHost::pointerUp(Point point)
{
    requireMainThread("ViewHost");
    return impl_->events->pointerUp(point);
}
void ViewHost::pointerCancel()
{
    requireMainThread("ViewHost");
    impl_->events->pointerCancel();
}
bool ViewHost::scroll(Point point, double dx, double dy)
{
    requireMainThread("ViewHost");
    return impl_->events->scrollWheel(point, dx, dy);
}

namespace {
Element* scrollViewWithId(Element* root, const ViewId& id)
{
    Element* found = nullptr;
    if (root) {
        visit(*root, [&](Element& e) {
            if (found || id.isEmpty() || !isNamed(e, id)) {
                return;
            }
            // The id may sit on a modifier around the scroll view.
            Element* inner = &e;
            while (inner && inner->kind() != ViewKind::scrollView && !inner->children.empty()
                && (inner->kind() == ViewKind::modified || inner->kind() == ViewKind::component
                    || inner->kind() == ViewKind::anyView)) {
                inner = inner->children[0].get();
            }
            if (inner && inner->kind() == ViewKind::scrollView) {
                found = inner;
            }
        });
    }
    return found;
}
} // namespace

std::optional<Point> ViewHost::contentOffset(const ViewId& scrollViewId) const
{
    requireMainThread("ViewHost");
    if (Element* e = scrollViewWithId(impl_->reconciler->root(), scrollViewId)) {
        return e->contentOffset;
    }
    return std::nullopt;
}

bool ViewHost::setContentOffset(const ViewId& scrollViewId, Point offset)
{
    requireMainThread("ViewHost");
    Element* e = scrollViewWithId(impl_->reconciler->root(), scrollViewId);
    if (!e) {
        return false;
    }
    bool moved = EventRouter::scrollBy(*e, offset.x - e->contentOffset.x, offset.y - e->contentOffset.y);
    if (moved) {
        impl_->afterScroll();
    }
    return moved;
}

std::size_t ViewHost::evaluationCount() const
{
    requireMainThread("ViewHost");
    std::size_t count = 0;
    if (Element* root = impl_->reconciler->root()) {
        visit(*root, [&](Element& e) {
            if (e.component) {
                count += e.component->evaluations;
            }
        });
    }
    return count;
}

} // namespace platform::ui
