// Running actions: the test, the log, the work of each kind, and the delayed runs that wait on the
// main queue until they run or are cancelled.

#include <algorithm>
#include <charconv>
#include <source_location>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/NoDestructor.h"
#include "platform/ui/runtime/MainThread.h"
#include "viewengine/actions/Action.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

class Action::PendingWork {
public:
    void setBlock(std::function<void()> block) { block_ = std::move(block); }
    // Drops the block at once, and with it the page store and provider it holds.
    void cancel() { block_ = nullptr; }
    void perform()
    {
        if (auto block = std::exchange(block_, nullptr))
            block();
    }

private:
    std::function<void()> block_;
};

namespace {

using PendingActions = std::map<foundation::UUID, Action::PendingAction>;

// The registry has no lock: it belongs to the main thread.
PendingActions& pendingActionRegistry()
{
    platform::ui::requireMainThread("the pending actions");
    static platform::NoDestructor<PendingActions> registry;
    return *registry;
}

void logActionEvent(const std::string& message, std::source_location location = std::source_location::current())
{
    Logger::log(LogType::info, message, LogSite(location));
}

// The shortest text that reads back as the same number, whole numbers with ".0" ("2.0", "0.5").
std::string delayText(double seconds)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, seconds).ptr;
    std::string text(buffer, end);
    if (std::none_of(text.begin(), text.end(), [](char c) { return c == '.' || c == 'e' || c == 'n' || c == 'i'; }))
        text += ".0";
    return text;
}

// The work of one action, built when it is performed from a copy of the action as it is then.
std::function<void()> workFor(
    const Action& action, std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ContentProvider> provider)
{
    using Kind = Action::ActionType;
    const auto target = action.targetIdentifier();
    switch (action.action) {
    case Kind::setData:
        return [settings, target, value = action.value] {
            settings->actionPublisher.send(StateProperties{{target, value}});
            settings->stateProperties.insert_or_assign(target, value);
        };
    case Kind::scrollToView:
        return [settings, message = CompositeSettings::ScrollToViewMessage{action.key, action.scrollToViewInfo}] {
            settings->scrollToViewPublisher.send(message);
        };
    case Kind::changeState:
        return [settings, message = CompositeSettings::ChangeStateMessage{target, action}] {
            settings->changeStatePublisher.send(message);
        };
    case Kind::resetSelection:
        return [settings, message = CompositeSettings::SelectionMessage{target, action.identifierType}] {
            settings->resetSelectionPublisher.send(message);
        };
    case Kind::clearSelection:
        return [settings, message = CompositeSettings::SelectionMessage{target, action.identifierType}] {
            settings->clearSelectionPublisher.send(message);
        };
    case Kind::environmentValue:
        return [settings, provider, contentAction = action.contentActionInfo] {
            settings->publishedValuesManager().perform(contentAction, *provider);
        };
    case Kind::viewPresentation:
        return [settings,
                   message = CompositeSettings::ViewPresentationMessage{target, action.identifierType,
                       action.viewPresentationInfo}] { settings->viewPresentationPublisher.send(message); };
    case Kind::changeLocale:
        return [provider, info = action.changeLocaleActionInfo] {
            provider->changeLocale(info.localeChangeStyle, info.propertyBinding);
        };
    case Kind::cancelPendingAction:
        return [tag = action.key] { Action::cancelPendingActions(tag); };
    case Kind::windowAction:
        return [provider, action] { provider->performWindowAction(action); };
    }
    return [] {};
}

} // namespace

void performActions(const std::vector<Action>& actions, const std::shared_ptr<CompositeSettings>& settings,
    const std::shared_ptr<ContentProvider>& contentProvider)
{
    for (const auto& action : actions)
        action.perform(settings, contentProvider);
}

void Action::perform(
    const std::shared_ptr<CompositeSettings>& settings, const std::shared_ptr<ContentProvider>& contentProvider) const
{
    if (!enabled) {
        logActionEvent("Action is Disabled");
        return;
    }
    // The default condition holds without asking the provider anything.
    if (!(condition == CompositeCondition::defaultValue()) && !condition.evaluate(*contentProvider)) {
        logActionEvent("Condition not met for the action");
        return;
    }
    logActionEvent("Performing action. Delay: " + delayText(delay) + " sec");
    auto work = workFor(*this, settings, contentProvider);
    if (delay > 0) {
        scheduleWork(std::move(work), delay);
    } else {
        logActionEvent("Performing action");
        work();
    }
}

void Action::scheduleWork(std::function<void()> work, double delay) const
{
    auto& registry = pendingActionRegistry();
    if (const auto waiting = registry.find(id); waiting != registry.end()) {
        waiting->second.workItem->cancel();
        logActionEvent("Pending Action cancelled.");
    }
    // A delay read from a file can be absurd (1e308); a year is as good as never on a kiosk.
    const auto seconds = std::min(delay, maximumDelay);
    auto wrapper = std::make_shared<PendingWork>();
    wrapper->setBlock([work = std::move(work), actionID = id, seconds, item = wrapper.get()] {
        work();
        // The work may have scheduled this action again; that newer entry stays.
        auto& pending = pendingActionRegistry();
        if (const auto entry = pending.find(actionID); entry != pending.end() && entry->second.workItem.get() == item)
            pending.erase(entry);
        logActionEvent("Action performed after " + delayText(seconds) + "s delay");
    });
    registry.insert_or_assign(id, PendingAction{cancellationTag, wrapper});
    platform::DispatchQueue::main().asyncAfter(seconds, [wrapper] { wrapper->perform(); });
    logActionEvent("Action Scheduled to be executed after " + delayText(seconds) + "s delay");
}

void Action::cancelPendingActions(std::string_view tag)
{
    if (tag.empty())
        return;
    auto& registry = pendingActionRegistry();
    for (auto entry = registry.begin(); entry != registry.end();) {
        if (entry->second.cancellationTag == tag) {
            entry->second.workItem->cancel();
            entry = registry.erase(entry);
        } else {
            ++entry;
        }
    }
}

const std::map<foundation::UUID, Action::PendingAction>& Action::pendingActions()
{
    return pendingActionRegistry();
}

} // namespace vitrane::ui
