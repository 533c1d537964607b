#include "viewengine/modifiers/SelectionClearingModifier.h"

#include <algorithm>
#include <any>
#include <utility>

// The environment's keys need the complete navigation records.
#include "viewengine/page/NavigationStackState.h"

#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/QVModifier.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

using platform::ui::View;

bool targetsNode(const ViewData& node, std::string_view identifier, Action::IdentifierType identifierType)
{
    switch (identifierType) {
    case Action::IdentifierType::viewTag: {
        const auto& tags = node.viewTags();
        return std::find(tags.begin(), tags.end(), identifier) != tags.end();
    }
    case Action::IdentifierType::viewKey:
        return node.statePropertyKey() == identifier;
    }
    return false;
}

ClearSelectionModifier::ClearSelectionModifier(
    std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data, std::function<void()> perform)
    : settings(std::move(settings))
    , data(std::move(data))
    , perform(std::move(perform))
{
}

View ClearSelectionModifier::body(const View& content) const
{
    if (!settings || !data)
        return content;
    auto connect = [settings = settings](platform::ui::ValueSink sink) {
        auto cancellable = std::make_shared<platform::AnyCancellable>(settings->clearSelectionPublisher.sink(
            [sink](const CompositeSettings::SelectionMessage& message) { sink(std::any(message)); }));
        return platform::ui::Subscription([cancellable] { cancellable->cancel(); });
    };
    return content.onReceive(
        "clearSelectionPublisher", std::move(connect), [data = data, perform = perform](const std::any& value) {
            const auto* message = std::any_cast<CompositeSettings::SelectionMessage>(&value);
            if (message && perform && targetsNode(*data, message->viewKey, message->keyType))
                perform();
        });
}

View clearSelection(const View& view, std::shared_ptr<ViewData> data, std::function<void()> perform)
{
    return modifierView("ClearSelectionModifier", view,
        [data = std::move(data), perform = std::move(perform)](
            platform::ui::BodyContext& context, const View& content) {
            return ClearSelectionModifier(context.environment<CompositeSettingsKey>(), data, perform).body(content);
        });
}

} // namespace vitrane::ui
