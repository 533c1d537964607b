#include "viewengine/containers/StackViews.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/containers/ContainerSupport.h"
#include "viewengine/layout/DynamicStacks.h"
#include "viewengine/modifiers/CascadeAnimationModifier.h"
#include "viewengine/modifiers/DisclaimerSubscription.h"
#include "viewengine/modifiers/DynamicTypeModifiers.h"
#include "viewengine/modifiers/VisibleModifier.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

namespace {

using platform::ui::View;
namespace pui = platform::ui;

template <typename Read> auto resolved(const ViewData& node, const ContentProvider& contentProvider, Read read)
{
    return resolvedValue(node, read, contentProvider);
}

// The alignment a line stack takes at the reader's text size: the accessibility one only while the
// size ranks strictly above the node's threshold.
template <typename Normal, typename Accessible>
auto lineAlignment(const ViewData& node, const ContentProvider& contentProvider, ContentSizeCategory sizeCategory,
    Normal normal, Accessible accessible)
{
    const auto threshold = resolved(node, contentProvider, &ViewData::containerAlignmentForSizeCategoryLargerThan);
    if (threshold && sizeCategoryRank(sizeCategory) > sizeCategoryRank(*threshold))
        return resolved(node, contentProvider, accessible);
    return resolved(node, contentProvider, normal);
}

// The children of a line stack, each through its own provider and the stack's cascade (a child whose
// entries join the stack takes it per entry). Only one child lets the cascade animate past the top
// threshold.
class LineChildren {
public:
    LineChildren(const std::shared_ptr<ViewData>& node, const std::shared_ptr<ContentProvider>& contentProvider,
        std::shared_ptr<CascadeAnimationController> controller)
        : childProvider_(childContentProvider(*node, contentProvider))
        , cascade_(childCascade(*node, *contentProvider, std::move(controller)))
    {
    }

    View operator()(const std::shared_ptr<ViewData>& child) const
    {
        return containerCascadeChild(cascade_, *child, childView(child, childProvider_));
    }

private:
    std::shared_ptr<ContentProvider> childProvider_;
    CascadeAnimationModifier cascade_;
};

} // namespace

CascadeAnimationModifier childCascade(const ViewData& stack, const ContentProvider& contentProvider,
    std::shared_ptr<CascadeAnimationController> controller)
{
    return CascadeAnimationModifier(resolved(stack, contentProvider, &ViewData::cascadeAnimationInfo),
        std::move(controller), stack.views().size() == 1);
}

View VStackView::content(pui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const
{
    const ViewData& node = *data_;
    const ContentProvider& provider = *contentProvider_;
    const auto alignment = lineAlignment(node, provider, context.environment<pui::SizeCategoryKey>(),
        &horizontalAlignmentValue, &accessibilityContainerHorizontalAlignment);
    pui::PinnedViews pinned;
    pinned.sectionHeaders = resolved(node, provider, &ViewData::pinLazyStackHeaders);
    pinned.sectionFooters = resolved(node, provider, &ViewData::pinLazyStackFooters);

    auto content = [data = data_, provider = contentProvider_, controller = cascadeAnimationController_] {
        const LineChildren make(data, provider, controller);
        // Children keep their views by node object, so a reordering moves them.
        std::vector<std::pair<pui::ViewId, View>> items;
        items.reserve(data->views().size());
        for (const auto& child : data->views()) {
            const auto id = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(child.get()));
            items.emplace_back(pui::ViewId(id), make(child ? child : std::make_shared<ViewData>()));
        }
        return std::vector<View>{pui::ForEach(std::move(items))};
    };
    View stack = DynamicVStack(alignment, resolved(node, provider, &ViewData::spacing),
        resolved(node, provider, &ViewData::isLazyStack), std::move(content), pinned);
    stack = handingCascadeToJoiningChildren(
        stack, childCascade(node, provider, cascadeAnimationController_), node.views());
    stack = dynamicScrolling(stack, data_, pui::AxisSet::onlyVertical(), contentProvider_);
    stack = withStackBackground(stack, node, provider, *settings);
    stack = withStackBehaviour(stack, data_, contentProvider_, settings);
    stack = stack.onAppear([data = data_, provider = contentProvider_] {
        const auto events = resolved(*data, *provider, &ViewData::userEvents);
        const auto appeared = std::find_if(events.begin(), events.end(),
            [](const UserEvent& event) { return event.eventTrigger == UserEventTrigger::appeared; });
        if (appeared != events.end())
            AnalyticsStub::track(*appeared, *data, *provider);
    });
    // A page's root collects the disclaimers below it; its manager follows the tree as it is now.
    auto manager = node.isRootView ? settings->legalDisclaimerManager(data_) : nullptr;
    return onDisclaimerSubscriptionFromChildren(stack, std::move(manager));
}

View HStackView::content(pui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const
{
    const ViewData& node = *data_;
    const ContentProvider& provider = *contentProvider_;
    const auto alignment = lineAlignment(node, provider, context.environment<pui::SizeCategoryKey>(),
        &verticalAlignmentValue, &accessibilityContainerVerticalAlignment);
    auto content = [data = data_, provider = contentProvider_, controller = cascadeAnimationController_] {
        return childrenByPosition(*data, LineChildren(data, provider, controller));
    };
    View stack = DynamicHStack(alignment, resolved(node, provider, &ViewData::spacing),
        resolved(node, provider, &ViewData::isLazyStack),
        resolved(node, provider, &ViewData::layoutVerticallyForSizeCategoryLargerThan), std::move(content));
    stack = handingCascadeToJoiningChildren(
        stack, childCascade(node, provider, cascadeAnimationController_), node.views());
    stack = dynamicScrolling(stack, data_, pui::AxisSet::onlyHorizontal(), contentProvider_);
    stack = withStackBackground(stack, node, provider, *settings);
    return withStackBehaviour(stack, data_, contentProvider_, settings);
}

View ZStackView::content(pui::BodyContext& /*context*/, const std::shared_ptr<CompositeSettings>& settings) const
{
    const ViewData& node = *data_;
    const ContentProvider& provider = *contentProvider_;
    View stack = pui::ZStack(resolved(node, provider, &alignmentValue), childViewsByPosition(node, contentProvider_));
    stack = withStackBackground(stack, node, provider, *settings);
    return withStackBehaviour(stack, data_, contentProvider_, settings);
}

} // namespace vitrane::ui
