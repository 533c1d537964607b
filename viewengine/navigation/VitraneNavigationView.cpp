#include "viewengine/navigation/VitraneNavigationView.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ui/controls/NavigationStack.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/analytics/Interactable.h"
#include "viewengine/containers/ContainerSupport.h"
#include "viewengine/engine/EngineGlobals.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/ModifierShortcuts.h"
#include "viewengine/modifiers/NavigationModifiers.h"
#include "viewengine/navigation/FauxToolbarView.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/NavigationStackState.h"
#include "viewengine/properties/NavigationInfo.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

namespace {

using platform::ui::View;
using Path = std::vector<DestinationViewDescriptor>;

struct PageLoadTracker final : Interactable { };

// The children of the node by position, each with the view's provider, wrapped by `wrap`.
std::vector<std::pair<platform::ui::ViewId, View>> navigationChildren(const ViewData& node,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::function<View(View)>& wrap = {})
{
    std::vector<std::pair<platform::ui::ViewId, View>> children;
    std::int64_t position = 0;
    for (View& child : childrenByPosition(node, [&](std::shared_ptr<ViewData> data) {
             View made = viewFactory(std::move(data), contentProvider);
             return wrap ? wrap(std::move(made)) : made;
         }))
        children.emplace_back(position++, std::move(child));
    return children;
}

// Re-evaluates the view after every change of the path.
platform::ui::ChangeHook observingPath(const std::shared_ptr<NavigationStackState>& state)
{
    return [state](std::function<void()> invalidate) {
        auto token = std::make_shared<platform::AnyCancellable>(state->navigationStackPathPublisher().sink(
            [invalidate = std::move(invalidate), first = true](const Path&) mutable {
                if (!std::exchange(first, false))
                    invalidate();
            }));
        return platform::ui::Subscription([token] { token->cancel(); });
    };
}

// The stack layout. The stack's state lives here, below the identity the navigation view gives
// this view, so that a new identity starts a new stack at the root.
class NavigationStackContent final : public platform::ui::Component {
public:
    NavigationStackContent(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::shared_ptr<CompositeSettings> settings)
        : data_(std::move(data))
        , contentProvider_(std::move(contentProvider))
        , settings_(std::move(settings))
    {
    }

    View body(platform::ui::BodyContext& context) const override
    {
        const auto state
            = *context.state<std::shared_ptr<NavigationStackState>>(std::make_shared<NavigationStackState>());
        const auto changes = observingPath(state);
        context.dependOn(changes);

        const auto rootPresentation = VitraneNavigationView::stackPresentation(state, false);
        View root = platform::ui::VStack(platform::ui::HorizontalAlignment::center, std::nullopt,
            {platform::ui::ForEach(navigationChildren(*data_, contentProvider_, [&rootPresentation](View child) {
                return child.environment<NavigationStackPresentationKey>(rootPresentation);
            }))});
        root = navigationModifier(root, settings_, data_, contentProvider_);

        // The platform's own back control writes the path through this binding, so it is
        // recorded like every other change.
        platform::ui::Binding<Path> path([state] { return state->navigationStackPath(); },
            [state](Path next) { state->setNavigationStackPath(std::move(next)); }, changes);
        const auto pushedPresentation = VitraneNavigationView::stackPresentation(state, true);
        View stack = platform::ui::NavigationStack(
            path, root, [pushedPresentation](const DestinationViewDescriptor& destination) {
                return destination.viewToProvide.environment<NavigationStackPresentationKey>(pushedPresentation);
            });
        // The node's navigation-view style reaches the stack from around it: two columns, the
        // root page beside the pushed ones, for "Double Column".
        stack = NavigationViewStyleModifier(data_, contentProvider_).body(stack);
        return stack.onChange<Path>(state->navigationStackPath(),
            [state, settings = settings_, data = data_, provider = contentProvider_](const Path&, const Path&) {
                VitraneNavigationView::recordNavigationChange(*state, *settings, *data, *provider);
            });
    }
    std::string name() const override { return "NavigationStackContent"; }

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::shared_ptr<CompositeSettings> settings_;
};

// The content under its identity: held as the single child of a stack, where a new identity
// replaces the content (and all state below it) instead of updating it.
View identified(const View& content, const std::string& identity)
{
    return platform::ui::ZStack({content.id(identity)});
}

bool hasToolbarItem(const std::vector<std::shared_ptr<ViewData>>& content)
{
    return FauxToolbarView::toolbarItem(content) != nullptr;
}

View inlineLayout(const std::shared_ptr<ViewData>& data, const std::shared_ptr<ContentProvider>& contentProvider,
    const CompositeSettings& settings)
{
    std::vector<View> rows;
    if (VitraneNavigationView::showsFauxToolbar(*data, *contentProvider, settings))
        rows.push_back(platform::ui::makeView<FauxToolbarView>(data, contentProvider));
    rows.push_back(platform::ui::VStack(platform::ui::HorizontalAlignment::center, 0,
        {platform::ui::ForEach(navigationChildren(*data, contentProvider))}));
    return platform::ui::VStack(platform::ui::HorizontalAlignment::center, 0, std::move(rows));
}

View legacyLayout(const std::shared_ptr<ViewData>& data, const std::shared_ptr<ContentProvider>& contentProvider,
    const std::shared_ptr<CompositeSettings>& settings, const std::string& identity)
{
    if (Module::renderingMode() == RenderingMode::canvas) {
        std::vector<std::pair<platform::ui::ViewId, View>> children;
        for (const auto& child : data->views()) {
            if (child)
                children.emplace_back(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(child.get())),
                    viewFactory(child, contentProvider));
        }
        return platform::ui::VStack(
            platform::ui::HorizontalAlignment::center, std::nullopt, {platform::ui::ForEach(std::move(children))});
    }
    // A stack without a path: nothing is ever pushed onto it.
    std::vector<View> column{platform::ui::ForEach(navigationChildren(*data, contentProvider)),
        platform::ui::NavigationLink(platform::ui::EmptyView(), std::string()).accessibilityHidden(true)};
    View root = platform::ui::VStack(platform::ui::HorizontalAlignment::center, std::nullopt, std::move(column));
    root = navigationModifier(root, settings, data, contentProvider);
    return identified(platform::ui::NavigationStack(platform::ui::Binding<std::vector<std::string>>::constant({}), root,
                          [](const std::string&) { return View(); }),
        identity);
}

} // namespace

VitraneNavigationView::VitraneNavigationView(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : NodeView(std::move(data), std::move(contentProvider))
{
}

View VitraneNavigationView::content(
    platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const
{
    // Exporting hides the drawn toolbar.
    context.dependOn(settings->isExporting);

    const auto identity
        = navigationIdentity(*data_, *contentProvider_, context.environment<platform::ui::LayoutDirectionKey>());
    View layout;
    if (!NavigationStackState::isNavigationStackEnabled())
        layout = legacyLayout(data_, contentProvider_, settings, identity);
    else if (context.environment<NavigationStackPresentationKey>().hasPushedPages
        || Module::renderingMode() == RenderingMode::canvas)
        layout = identified(inlineLayout(data_, contentProvider_, *settings), identity);
    else
        layout
            = identified(platform::ui::makeView<NavigationStackContent>(data_, contentProvider_, settings), identity);
    return applyCommonViewBehaviour(layout, data_, contentProvider_, settings);
}

bool VitraneNavigationView::showsFauxToolbar(
    const ViewData& data, const ContentProvider& contentProvider, const CompositeSettings& settings)
{
    if (resolvedValue(
            data, [](const ViewData& node) { return node.navigationInfo().barHidden; }, contentProvider))
        return false;
    if (settings.isExporting.get())
        return false;
    return !data.navigationInfo().title(contentProvider).empty()
        || hasToolbarItem(data.navigationToolbarLeadingContent())
        || hasToolbarItem(data.navigationToolbarTrailingContent());
}

std::string VitraneNavigationView::navigationIdentity(
    const ViewData& data, const ContentProvider& contentProvider, platform::ui::LayoutDirection direction)
{
    std::string identity = data.statePropertyKey();
    identity += direction == platform::ui::LayoutDirection::rightToLeft ? "rtl" : "ltr";
    if (data.reloadNavigationViewForLocaleChange())
        identity += contentProvider.currentLocale();
    return identity;
}

NavigationStackPresentation VitraneNavigationView::stackPresentation(
    const std::shared_ptr<NavigationStackState>& state, bool hasPushedPages)
{
    NavigationStackPresentation presentation;
    presentation.hasPushedPages = hasPushedPages;
    presentation.push = [state](const DestinationViewDescriptor& destination) { state->push(destination); };
    presentation.pop
        = [state](const std::optional<DestinationViewDescriptor>& destination) { state->pop(destination); };
    return presentation;
}

void VitraneNavigationView::recordNavigationChange(NavigationStackState& state, CompositeSettings& settings,
    const ViewData& data, const ContentProvider& contentProvider)
{
    state.recordPageChange(settings);
    PageLoadTracker().trackPageLoad(settings.pagePresentationState().previousPageName(), data, contentProvider);
}

} // namespace vitrane::ui
