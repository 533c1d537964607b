#include "viewengine/navigation/NavigationLinkView.h"

#include <utility>

#include "platform/ui/controls/NavigationStack.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/containers/ContainerSupport.h"
#include "viewengine/environment/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/ButtonStyles.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/ModifierShortcuts.h"
#include "viewengine/modifiers/StateReactionModifiers.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

namespace {

using platform::ui::View;

std::shared_ptr<ViewData> firstOrBlank(const std::vector<std::shared_ptr<ViewData>>& nodes)
{
    return !nodes.empty() && nodes.front() ? nodes.front() : std::make_shared<ViewData>();
}

} // namespace

NavigationLinkView::NavigationLinkView(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider, bool isActive)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
    , isActive_(isActive)
{
}

std::shared_ptr<ViewData> NavigationLinkView::labelNode() const
{
    return firstOrBlank(data_->navigationLinkContent());
}

DestinationViewDescriptor NavigationLinkView::prepareDestination(
    const std::shared_ptr<CompositeSettings>& settings, platform::ui::Binding<bool> isActive) const
{
    const auto destination = firstOrBlank(data_->navigationLinkDestinationContent());
    // The page is named by the destination's first child, while the whole destination is drawn.
    const auto naming = destination->views().empty() ? destination : firstOrBlank(destination->views());

    View page = viewFactory(destination, contentProvider_);
    // The link's own navigation settings, whatever the destination's are.
    page = navigationModifier(page, settings, data_, contentProvider_);
    page = page.environment<ViewPresentationBindingKey>(std::move(isActive));
    // Only the first tag is announced when the page goes away.
    page = page.onDisappear([tags = data_->viewTags(), settings] {
        if (!tags.empty())
            settings->viewDismissalPublisher.send(tags.front());
    });

    DestinationViewDescriptor descriptor;
    descriptor.destinationViewID = naming->identifier();
    descriptor.destinationViewName = naming->displayName();
    descriptor.viewToProvide = std::move(page);
    return descriptor;
}

View NavigationLinkView::body(platform::ui::BodyContext& context) const
{
    if (!data_ || !contentProvider_)
        return platform::ui::EmptyView();
    context.dependOn(platform::ui::observing(*data_));
    const auto settings = pageSettings(context, *data_);
    if (!settings)
        return platform::ui::EmptyView();

    const View label = viewFactory(labelNode(), contentProvider_);
    if (!NavigationStackState::isNavigationStackEnabled()) {
        const View stack = platform::ui::VStack(platform::ui::HorizontalAlignment::center, std::nullopt, {label});
        return applyCommonViewBehaviour(stack, data_, contentProvider_, settings);
    }

    const auto isActive = context.state<bool>(isActive_);
    // Prepared as the link is first built, so that even a press before the link has appeared
    // pushes this link's own page, and prepared again each time it appears.
    const auto destination = context.state<DestinationViewDescriptor>(prepareDestination(settings, isActive.binding()));
    const auto presentation = context.environment<NavigationStackPresentationKey>();

    View link = platform::ui::NavigationLink(label, destination.get());
    link = link.onAppear([this_ = *this, destination, settings, isActive] {
        // Replaced in place: the descriptor compares by identifier, so a plain set would keep a
        // stale page under an unchanged identifier.
        const auto prepared = this_.prepareDestination(settings, isActive.binding());
        destination.update([&prepared](DestinationViewDescriptor& current) { current = prepared; });
    });
    link = viewPresentation(link, data_, [presentation, destination](bool isPresented) {
        if (isPresented)
            presentation.push(destination.get());
        else
            presentation.pop(destination.get());
    });
    link = buttonStyleForDataModifier(link, data_, contentProvider_);
    return applyCommonViewBehaviour(link, data_, contentProvider_, settings);
}

} // namespace vitrane::ui
