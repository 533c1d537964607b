#include "viewengine/controls/ToggleView.h"

#include <cstdint>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/actions/Action.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/containers/SpacerView.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/controls/ValueControlViews.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/StateReactionModifiers.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

using platform::ui::View;

namespace {
// Positions of the toggle's children.
enum class ToggleSubView { label = 0, offLabel = 1, onLabel = 2 };

std::shared_ptr<ViewData> toggleChild(const ViewData& data, ToggleSubView position)
{
    return data.child(static_cast<std::ptrdiff_t>(position));
}
} // namespace

ToggleView::ToggleView(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ContentProvider> contentProvider,
    std::shared_ptr<ViewData> data, std::optional<platform::ui::GeometryProxy> geometry, platform::ui::State<bool> isOn)
    : ValueControl(std::move(settings), std::move(data), std::move(contentProvider), std::move(geometry))
    , isOn_(std::move(isOn))
{
}

void ToggleView::applyDefaultState() const
{
    if (*isOn_ != data_->toggleDefaultState())
        isOn_.set(data_->toggleDefaultState());
}

void ToggleView::stateChanged(bool isOn) const
{
    performStateActions(isOn);
    reportValueChanged(resolvedValue(*this, &ViewData::userEvents), isOn ? "true" : "false", *data_, *contentProvider_);
}

void ToggleView::performStateActions(bool isOn) const
{
    performActions(isOn ? data_->toggleOnActions() : data_->toggleOffActions(), settings_, contentProvider_);
}

void ToggleView::registerStateProperty() const
{
    vitrane::ui::registerStateProperty(*settings_, *data_);
}

View ToggleView::body() const
{
    const auto self = std::make_shared<const ToggleView>(*this);
    View toggle = platform::ui::Toggle(
        viewFactory(toggleChild(*data_, ToggleSubView::label), contentProvider_), isOn_.binding())
                      .onAppear([self] {
                          // After the showing, once the initial state is in place.
                          platform::DispatchQueue::main().async([self] { self->applyDefaultState(); });
                      })
                      .onChange<bool>(*isOn_, [self](const bool&, const bool& now) { self->stateChanged(now); });
    toggle = applyCommonViewBehaviour(toggle, data_, contentProvider_, settings_);
    if (const auto color = resolvedNodeColor(*data_, *contentProvider_))
        toggle = toggle.background(View(*color), platform::ui::Alignment::center());
    toggle
        = CustomToggleStyle(data_, contentProvider_).body(toggle).onAppear([self] { self->registerStateProperty(); });
    return stateChangeActions(toggle, data_, isOn_.binding());
}

CustomToggleStyle::CustomToggleStyle(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

View CustomToggleStyle::body(const View& content) const
{
    if (resolvedValue(*this, &ViewData::toggleStyle) != QVUIToggleStyle::custom)
        return content;
    return platform::ui::toggleStyle(content, std::make_shared<const CustomToggleViewStyle>(data_, contentProvider_));
}

CustomToggleViewStyle::CustomToggleViewStyle(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

View CustomToggleViewStyle::makeBody(
    const platform::ui::ToggleStyleConfiguration& configuration, platform::ui::BodyContext& /*context*/) const
{
    const auto position = configuration.isOn ? ToggleSubView::onLabel : ToggleSubView::offLabel;
    const auto shown = toggleChild(*data_, position);
    const auto self
        = std::static_pointer_cast<const CustomToggleViewStyle>(std::make_shared<const CustomToggleViewStyle>(*this));
    // One identity per position: the swap is a removal and an insertion, which a transaction
    // animates.
    const View child = compositeView(shown, contentProvider_).id(static_cast<std::int64_t>(position));
    View overlay = platform::ui::ZStack(platform::ui::Alignment::center(), {child})
                       .contentShape(platform::ui::Shape::rectangle())
                       .onTapGesture([self, configuration] { self->handleTap(configuration); });
    return platform::ui::VStack(platform::ui::HorizontalAlignment::center, std::nullopt, {overlay});
}

void CustomToggleViewStyle::handleTap(const platform::ui::ToggleStyleConfiguration& configuration) const
{
    const auto flip = [&] { configuration.isOnBinding.set(!configuration.isOn); };
    if (data_->animatesStateChanges())
        platform::ui::withAnimation(flip);
    else
        flip();
}

View toggleView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry)
{
    return controlNodeView("ToggleView", std::move(data), std::move(contentProvider),
        [geometry = std::move(geometry)](platform::ui::BodyContext& context,
            const std::shared_ptr<CompositeSettings>& settings, const std::shared_ptr<ViewData>& node,
            const std::shared_ptr<ContentProvider>& provider) {
            return ToggleView(settings, provider, node, geometry, context.state<bool>(false)).body();
        });
}

} // namespace vitrane::ui
