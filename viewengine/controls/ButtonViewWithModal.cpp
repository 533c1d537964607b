#include "viewengine/controls/ButtonViewWithModal.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/actions/Action.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/controls/ButtonView.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/controls/PresentingControlViews.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/PublisherReceiver.h"
#include "viewengine/modifiers/StateReactionModifiers.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

using platform::ui::View;

ModalModifier::ModalModifier(platform::ui::Binding<bool> isPresented, ModalPresentationStyle presentationStyle,
    std::function<View()> modalContent, platform::ui::LayoutDirection layoutDirection)
    : isPresented(std::move(isPresented))
    , presentationStyle(presentationStyle)
    , modalContent(std::move(modalContent))
    , layoutDirection(layoutDirection)
{
}

namespace {

// One view type per style, so that a new style replaces the views below instead of updating them.
template <ModalPresentationStyle S> class ModalBranch final : public platform::ui::Component {
public:
    explicit ModalBranch(View content)
        : content_(std::move(content))
    {
    }
    View body(platform::ui::BodyContext&) const override { return content_; }
    std::string name() const override { return "ModalBranch"; }

private:
    View content_;
};

} // namespace

View ModalModifier::body(const View& content) const
{
    using Style = ModalPresentationStyle;
    switch (presentationStyle) {
    case Style::pageSheet:
        return platform::ui::makeView<ModalBranch<Style::pageSheet>>(
            content.sheet(isPresented, [binding = isPresented, make = modalContent, direction = layoutDirection] {
                // A dismissing button inside closes the sheet and never steps back in a navigation
                // stack outside it.
                return (make ? make() : View(platform::ui::EmptyView()))
                    .environment<ViewPresentationBindingKey>(binding)
                    .environment<platform::ui::LayoutDirectionKey>(direction)
                    .environment<NavigationStackPresentationKey>(NavigationStackPresentation{});
            }));
    case Style::custom:
        return platform::ui::makeView<ModalBranch<Style::custom>>(content);
    case Style::fullScreen:
        break;
    }
    return platform::ui::makeView<ModalBranch<Style::fullScreen>>(content);
}

ButtonViewWithModal::ButtonViewWithModal(bool accessibilityEnabled, std::shared_ptr<ContentProvider> contentProvider,
    std::shared_ptr<ViewData> data, std::optional<platform::ui::GeometryProxy> geometry,
    std::shared_ptr<CompositeSettings> settings, platform::ui::State<bool> isModalPresented,
    platform::ui::LayoutDirection layoutDirection)
    : accessibilityEnabled_(accessibilityEnabled)
    , contentProvider_(std::move(contentProvider))
    , data_(std::move(data))
    , geometry_(std::move(geometry))
    , settings_(std::move(settings))
    , isModalPresented_(std::move(isModalPresented))
    , layoutDirection_(layoutDirection)
{
}

void ButtonViewWithModal::performTap() const
{
    // A tap never dismisses: it presents (again), except full screen, which a tap does not show.
    if (resolvedValue(*this, &ViewData::modalPresentationStyle) != ModalPresentationStyle::fullScreen)
        isModalPresented_.set(true);
    for (const auto& contentAction : resolvedValue(*this, &ViewData::contentActions))
        contentProvider_->performContentAction(contentAction);
    performCustomPresentationActions();
    reportTappedEvent(*this, data_, contentProvider_);
}

void ButtonViewWithModal::performCustomPresentationActions() const
{
    if (resolvedValue(*this, &ViewData::modalPresentationStyle) != ModalPresentationStyle::custom)
        return;
    const auto presentation = resolvedValue(*this, &ViewData::customModalPresentation);
    performActions(isModalPresented_.get() ? presentation.presentActions : presentation.dismissActions, settings_,
        contentProvider_);
}

void ButtonViewWithModal::setModalPresented(bool isPresented) const
{
    const bool changes = isModalPresented_.get() != isPresented;
    isModalPresented_.set(isPresented);
    performCustomPresentationActions();
    // A dismissal that changes the flag is announced by the change's bookkeeping; announcing here
    // too would tell every listener (web pages among them) twice.
    if (!isPresented && !changes)
        announceDismissal();
}

void ButtonViewWithModal::handleStatePropertyUpdate(const StateProperties& properties) const
{
    const auto entry = statePropertyEntry(data_->statePropertyKey(), data_->viewTags(), properties);
    if (entry && entry->data.isModalPresented)
        isModalPresented_.set(*entry->data.isModalPresented);
}

void ButtonViewWithModal::modalPresentationChanged(bool isPresented) const
{
    // The page is the first sheet node's first child, else the sheet node itself; without a sheet
    // node there is nothing to record.
    const auto& sheets = data_->sheetviews();
    if (sheets.empty() || !sheets.front())
        return;
    const auto& sheet = sheets.front();
    const auto& children = sheet->views();
    const auto& pageNode = !children.empty() && children.front() ? children.front() : sheet;
    PagePresentationState::Page page(pageNode->identifier(), pageNode->displayName(), false);
    auto& presentation = settings_->pagePresentationState();
    if (isPresented) {
        presentation.presentModal(std::move(page));
    } else {
        presentation.dismissModal(std::move(page));
        announceDismissal();
    }
    trackPageLoad(presentation.previousPageName(), *data_, *contentProvider_);
}

void ButtonViewWithModal::announceDismissal() const
{
    for (const auto& tag : data_->viewTags())
        settings_->viewDismissalPublisher.send(tag);
}

View ButtonViewWithModal::body() const
{
    const auto self = std::make_shared<const ButtonViewWithModal>(*this);
    auto modalContent = [self, sheet = firstNodeOrBlank(data_->sheetviews())] {
        return compositeView(sheet, self->contentProvider_).environment<CompositeSettingsKey>(self->settings_);
    };
    // The control's own action does nothing: the tap beside it presents. Transparent parts of the
    // label take taps too.
    View control = platform::ui::Button(
        buttonLabel(*data_, contentProvider_).contentShape(platform::ui::Shape::rectangle()), [] {});
    control = ModalModifier(isModalPresented_.binding(), resolvedValue(*this, &ViewData::modalPresentationStyle),
        std::move(modalContent), layoutDirection_)
                  .body(control);
    control = control.onChange<bool>(
        isModalPresented_.get(), [self](const bool&, const bool& now) { self->modalPresentationChanged(now); });
    control = viewPresentation(control, data_, [self](bool isPresented) { self->setModalPresented(isPresented); });
    control = control.simultaneousTapGesture([self] { self->performTap(); });
    control = receiving(control, "actionPublisher", settings_->actionPublisher,
        std::function<void(const StateProperties&)>(
            [self](const StateProperties& properties) { self->handleStatePropertyUpdate(properties); }));
    return buttonLook(control, data_, contentProvider_, settings_);
}

View buttonViewWithModal(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry)
{
    return controlNodeView("ButtonViewWithModal", std::move(data), std::move(contentProvider),
        [geometry = std::move(geometry)](platform::ui::BodyContext& context,
            const std::shared_ptr<CompositeSettings>& settings, const std::shared_ptr<ViewData>& node,
            const std::shared_ptr<ContentProvider>& provider) {
            return ButtonViewWithModal(context.environment<platform::ui::AccessibilityEnabledKey>(), provider, node,
                geometry, settings, context.state<bool>(false), context.environment<platform::ui::LayoutDirectionKey>())
                .body();
        });
}

} // namespace vitrane::ui
