#include "viewengine/page/PublishedValuesManager.h"

#include "foundation/utilities/UUID.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

bool PublishedValue::isEmpty() const
{
    return std::visit([](const auto& value) { return value.isEmpty(); }, value_);
}

const std::string* PublishedValue::stringValue() const
{
    const auto* text = std::get_if<StringPublishedValue>(&value_);
    return text ? &text->value : nullptr;
}

const std::vector<std::string>* PublishedValue::stringArrayValue() const
{
    const auto* list = std::get_if<ArrayPublishedValue>(&value_);
    return list ? &list->value : nullptr;
}

void PublishedValuesManager::publish(
    const PublishedValueDescriptor& descriptor, const ContentProvider* contentProvider, bool shouldNotifySubscribers)
{
    if (descriptor.value.isEmpty()) {
        if (const auto found = publishedValues_.find(descriptor.identifier); found != publishedValues_.end())
            publishedValues_.erase(found);
    } else {
        publishedValues_.insert_or_assign(descriptor.identifier, descriptor);
    }

    if (descriptor.destination == PublishDestination::environment && contentProvider) {
        ContentAction action;
        action.type = ContentAction::ActionType::setEnvironmentValue;
        action.propertyName = descriptor.identifier;
        if (const auto* text = descriptor.value.stringValue()) {
            action.contentType = ContentAction::ContentType::publishedString;
            action.propertyBinding = *text;
        } else if (const auto* list = descriptor.value.stringArrayValue()) {
            action.contentType = ContentAction::ContentType::publishedCollection;
            action.collectionBindings = *list;
        }
        action.propertyBindingType = ContentAction::BindingType::direct;
        action.shouldNotifySubscribers = shouldNotifySubscribers;
        contentProvider->performContentAction(action);
    }

    notifySubscribers(descriptor);
}

const PublishedValueDescriptor* PublishedValuesManager::publishedValue(std::string_view identifier) const
{
    const auto found = publishedValues_.find(identifier);
    return found == publishedValues_.end() ? nullptr : &found->second;
}

std::vector<PublishedValueDescriptor> PublishedValuesManager::publishedValues(std::string_view prefix) const
{
    std::vector<PublishedValueDescriptor> matches;
    // Keys that begin with the prefix sort together, right from the prefix itself.
    for (auto entry = publishedValues_.lower_bound(prefix);
         entry != publishedValues_.end() && std::string_view(entry->first).starts_with(prefix); ++entry)
        matches.push_back(entry->second);
    return matches;
}

void PublishedValuesManager::perform(const ContentAction& contentAction, const ContentProvider& contentProvider)
{
    if (contentAction.type == ContentAction::ActionType::clearEnvironmentValue)
        clearEnvironmentValue(contentAction.propertyName);
    contentProvider.performContentAction(contentAction);
}

PublishedValuesManager::SubscriptionHandle PublishedValuesManager::subscribe(
    std::string valueIdentifier, std::string subscriberIdentifier, Notify notify)
{
    for (auto entry = subscriptions_.begin(); entry != subscriptions_.end(); ++entry) {
        if (entry->second.valueIdentifier == valueIdentifier
            && entry->second.subscriberIdentifier == subscriberIdentifier) {
            subscriptions_.erase(entry);
            break;
        }
    }
    SubscriptionHandle handle{foundation::UUID::random().uuidString()};
    subscriptions_.emplace(
        handle, Subscription{std::move(valueIdentifier), std::move(subscriberIdentifier), std::move(notify)});
    return handle;
}

void PublishedValuesManager::notifySubscribers(const PublishedValueDescriptor& descriptor) const
{
    // A callback may subscribe or publish; this pass serves the subscriptions of its start.
    const auto snapshot = subscriptions_;
    for (const auto& [handle, subscription] : snapshot) {
        if (subscription.valueIdentifier == descriptor.identifier
            && subscription.subscriberIdentifier != descriptor.sourceViewIdentifier)
            subscription.notifyClosure(descriptor);
    }
}

void PublishedValuesManager::clearEnvironmentValue(std::string_view identifier)
{
    const auto found = publishedValues_.find(identifier);
    if (found != publishedValues_.end() && found->second.destination == PublishDestination::environment)
        publishedValues_.erase(found);
}

} // namespace vitrane::ui
