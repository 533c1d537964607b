#include "viewengine/textviews/TextFieldViews.h"

#include <utility>

#include "platform/ui/controls/TextField.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/actions/Action.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/FontModifiers.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

using platform::ui::View;

namespace {

// The page's text bound to the node's stored name.
std::string fieldPrompt(
    const ViewData& node, const ContentProvider& contentProvider, const std::shared_ptr<CompositeSettings>& settings)
{
    static const StateProperties none;
    return contentProvider.text(node.name(), node, settings ? settings->stateProperties : none);
}

// The actions a list of the node names now, run against the page.
template <typename Read>
void performResolved(const std::shared_ptr<ViewData>& node, const std::shared_ptr<ContentProvider>& contentProvider,
    const std::shared_ptr<CompositeSettings>& settings, Read read)
{
    performActions(resolvedValue(*node, read, *contentProvider), settings, contentProvider);
}

std::function<void()> submitAction(const std::shared_ptr<ViewData>& node,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings)
{
    return [node, contentProvider, settings] {
        platform::ui::withAnimation(platform::ui::Animation::standard(),
            [&] { performResolved(node, contentProvider, settings, &ViewData::actions); });
    };
}

View fieldModifiers(
    const View& field, const std::shared_ptr<ViewData>& node, const std::shared_ptr<ContentProvider>& contentProvider)
{
    View view = TavosOnlyKeyboardTypeModifier(node, contentProvider).body(field);
    if (const FontModifier font(node, contentProvider); font.isApplicable())
        view = font.body(view);
    return view;
}

} // namespace

TextFieldView::TextFieldView(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider, std::string text)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
    , text_(std::move(text))
{
}

View TextFieldView::body(platform::ui::BodyContext& context) const
{
    context.dependOn(*data_);
    const auto settings = context.environment<CompositeSettingsKey>();
    const auto text = context.state<std::string>(text_);
    auto editingChanged = [node = data_, contentProvider = contentProvider_, settings](bool began) {
        if (began)
            performResolved(node, contentProvider, settings, &ViewData::editBeganActions);
        else
            performResolved(node, contentProvider, settings, &ViewData::editEndedActions);
    };
    View view = platform::ui::TextField(fieldPrompt(*data_, *contentProvider_, settings), text.binding(),
        submitAction(data_, contentProvider_, settings), std::move(editingChanged));
    view = fieldModifiers(view, data_, contentProvider_);
    const auto background = resolvedValue(
        *data_, [&](const ViewData& node) { return node.color().color(*contentProvider_); }, *contentProvider_);
    if (background)
        view = view.background(View(*background));
    return applyCommonViewBehaviour(view, data_, contentProvider_, settings);
}

SecureFieldView::SecureFieldView(
    std::shared_ptr<ViewData> data, std::string text, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , text_(std::move(text))
    , contentProvider_(std::move(contentProvider))
{
}

View SecureFieldView::body(platform::ui::BodyContext& context) const
{
    context.dependOn(*data_);
    const auto settings = context.environment<CompositeSettingsKey>();
    const auto text = context.state<std::string>(text_);
    View view = platform::ui::SecureField(fieldPrompt(*data_, *contentProvider_, settings), text.binding(),
        submitAction(data_, contentProvider_, settings));
    view = fieldModifiers(view, data_, contentProvider_);
    return applyCommonViewBehaviour(view, data_, contentProvider_, settings);
}

} // namespace vitrane::ui
