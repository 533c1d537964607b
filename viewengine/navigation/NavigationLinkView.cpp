#include "viewengine/navigation/NavigationLinkView.h"

#include <utility>

#include "platform/ui/controls/NavigationStack.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/page/ViewTreeEnvironment.h"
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
    : NodeView(std::move(data), std::move(contentProvider))
    , isActive_(isActive)
{
}

std::shared_ptr<ViewData> NavigationLinkView::labelNode() const
{
    return firstOrBlank(data_->navigationLinkContent());
}

DestinationViewDescriptor NavigationLinkView::prepareDestination(const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings,
    platform::ui::Binding<bool> isActive)
{
    const auto destination = firstOrBlank(data->navigationLinkDestinationContent());
    // The page is named by the destination's first child, while the whole destination is drawn.
    const auto naming = destination->views().empty() ? destination : firstOrBlank(destination->views());

    View page = viewFactory(destination, contentProvider);
    // The link's own navigation settings, whatever the destination's are.
    page = navigationModifier(page, settings, data, contentProvider);
    page = page.environment<ViewPresentationBindingKey>(std::move(isActive));
    // Only the first tag is announced when the page goes away.
    page = page.onDisappear([tags = data->viewTags(), settings] {
        if (!tags.empty())
            settings->viewDismissalPublisher.send(tags.front());
    });

    DestinationViewDescriptor descriptor;
    descriptor.destinationViewID = naming->identifier();
    descriptor.destinationViewName = naming->displayName();
    descriptor.viewToProvide = std::move(page);
    return descriptor;
}

View NavigationLinkView::content(
    platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const
{

    const View label = viewFactory(labelNode(), contentProvider_);
    if (!NavigationStackState::isNavigationStackEnabled()) {
        const View stack = platform::ui::VStack(platform::ui::HorizontalAlignment::center, std::nullopt, {label});
        return applyCommonViewBehaviour(stack, data_, contentProvider_, settings);
    }

    const auto isActive = context.state<bool>(isActive_);
    // Prepared as the link is first built, so that even a press before the link has appeared
    // pushes this link's own page, and prepared again each time it appears.
    const auto destination = context.state<DestinationViewDescriptor>(
        prepareDestination(data_, contentProvider_, settings, isActive.binding()));
    const auto presentation = context.environment<NavigationStackPresentationKey>();

    View link = platform::ui::NavigationLink(label, destination.get());
    link = link.onAppear([data = data_, provider = contentProvider_, destination, settings, isActive] {
        // Replaced in place: the descriptor compares by identifier, so a plain set would keep a
        // stale page under an unchanged identifier.
        const auto prepared = prepareDestination(data, provider, settings, isActive.binding());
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
