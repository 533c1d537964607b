#include "viewengine/text/TextGeneratorPublisher.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/runtime/MainThread.h"
#include "viewengine/engine/UserSession.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

namespace {

void requireMainThreadForPublisher()
{
    platform::ui::requireMainThread("TextGeneratorPublisher");
}

} // namespace

std::size_t TextGeneratorPublisher::Subscription::hashValue() const
{
    return hashOf(textGeneratorIdentifier, std::string_view(subscriberIdentifier));
}

TextGeneratorPublisher::TextGeneratorPublisher() = default;

std::shared_ptr<TextGeneratorPublisher> TextGeneratorPublisher::make()
{
    std::shared_ptr<TextGeneratorPublisher> publisher(new TextGeneratorPublisher());
    std::weak_ptr<TextGeneratorPublisher> weak = publisher;
    // The notification comes on the posting thread; the stores belong to the main thread.
    publisher->cancellables_.push_back(platform::NotificationCenter::defaultCenter().observe(
        std::string(userSessionResetNotification), {}, std::nullopt, [weak](const platform::Notification&) {
            const auto clear = [weak] {
                if (const auto publisher = weak.lock())
                    publisher->clearPublishedValues();
            };
            if (platform::DispatchQueue::isMainThread())
                clear();
            else
                platform::DispatchQueue::main().async(clear);
        }));
    return publisher;
}

const std::shared_ptr<TextGeneratorPublisher>& TextGeneratorPublisher::shared()
{
    static const std::shared_ptr<TextGeneratorPublisher> instance = make();
    return instance;
}

const std::unordered_map<std::string, std::string>& TextGeneratorPublisher::publishedStrings() const
{
    requireMainThreadForPublisher();
    return publishedStrings_;
}

const std::unordered_map<std::string, std::vector<std::string>>& TextGeneratorPublisher::publishedArrays() const
{
    requireMainThreadForPublisher();
    return publishedArrays_;
}

void TextGeneratorPublisher::setPublishedString(const std::string& identifier, std::string value)
{
    requireMainThreadForPublisher();
    publishedStrings_[identifier] = std::move(value);
}

void TextGeneratorPublisher::setPublishedArray(const std::string& identifier, std::vector<std::string> values)
{
    requireMainThreadForPublisher();
    publishedArrays_[identifier] = std::move(values);
}

void TextGeneratorPublisher::removePublishedString(const std::string& identifier)
{
    requireMainThreadForPublisher();
    publishedStrings_.erase(identifier);
}

void TextGeneratorPublisher::removePublishedArray(const std::string& identifier)
{
    requireMainThreadForPublisher();
    publishedArrays_.erase(identifier);
}

TextGeneratorPublisher::Subject TextGeneratorPublisher::replaceSubscription(
    SubscriptionSet& set, const foundation::UUID& textGeneratorIdentifier, const std::string& subscriberIdentifier)
{
    Subscription subscription{textGeneratorIdentifier, subscriberIdentifier, Subject()};
    set.erase(subscription);
    set.insert(subscription);
    return subscription.publisher;
}

TextGeneratorPublisher::Subject TextGeneratorPublisher::subscribe(
    const foundation::UUID& textGeneratorIdentifier, const std::string& subscriberIdentifier)
{
    requireMainThreadForPublisher();
    return replaceSubscription(subscriptions_[textGeneratorIdentifier], textGeneratorIdentifier, subscriberIdentifier);
}

TextGeneratorPublisher::Subject TextGeneratorPublisher::subscribeToAllValues(const std::string& subscriberIdentifier)
{
    requireMainThreadForPublisher();
    return replaceSubscription(allValueSubscriptions_, commonGeneratorIdentifier_, subscriberIdentifier);
}

void TextGeneratorPublisher::send(
    const foundation::UUID& textGeneratorIdentifier, const std::optional<std::string>& value) const
{
    requireMainThreadForPublisher();
    // Subscribers may subscribe while they hear the value: send to the subjects taken first.
    std::vector<Subject> subjects;
    if (const auto found = subscriptions_.find(textGeneratorIdentifier); found != subscriptions_.end()) {
        for (const auto& subscription : found->second)
            subjects.push_back(subscription.publisher);
    }
    for (const auto& subscription : allValueSubscriptions_)
        subjects.push_back(subscription.publisher);
    for (const auto& subject : subjects)
        subject.send(value);
}

const std::unordered_map<foundation::UUID, TextGeneratorPublisher::SubscriptionSet>&
TextGeneratorPublisher::subscriptions() const
{
    requireMainThreadForPublisher();
    return subscriptions_;
}

const TextGeneratorPublisher::SubscriptionSet& TextGeneratorPublisher::allValueSubscriptions() const
{
    requireMainThreadForPublisher();
    return allValueSubscriptions_;
}

void TextGeneratorPublisher::clearPublishedValues()
{
    publishedStrings_.clear();
    publishedArrays_.clear();
}

} // namespace vitrane::ui
