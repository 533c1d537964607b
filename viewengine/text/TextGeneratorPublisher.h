#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Subject.h"

namespace vitrane::ui {

// The hub through which a text generator tells the views that follow it that it published
// something, and the store of the latest generated texts and text lists. Used on the main
// thread. A user-session reset empties the stores without telling anyone; when it is posted
// from another thread, the stores are emptied on the main queue.
class TextGeneratorPublisher {
public:
    // What a subscriber hears: the identifier of the published value that changed.
    using Subject = platform::PassthroughSubject<std::optional<std::string>>;

    // One subscriber following one generator. Equal (and hashed) by the two identifiers: a
    // set holds one subscription per subscriber of a generator.
    struct Subscription {
        foundation::UUID textGeneratorIdentifier;
        std::string subscriberIdentifier;
        Subject publisher;

        bool operator==(const Subscription& other) const
        {
            return textGeneratorIdentifier == other.textGeneratorIdentifier
                && subscriberIdentifier == other.subscriberIdentifier;
        }
        std::size_t hashValue() const;
    };
    struct SubscriptionHash {
        std::size_t operator()(const Subscription& subscription) const { return subscription.hashValue(); }
    };
    using SubscriptionSet = std::unordered_set<Subscription, SubscriptionHash>;

    // Made on first use, from any thread, and kept for the program's life.
    static const std::shared_ptr<TextGeneratorPublisher>& shared();

    TextGeneratorPublisher(const TextGeneratorPublisher&) = delete;
    TextGeneratorPublisher& operator=(const TextGeneratorPublisher&) = delete;

    // The latest text and text list each published value identifier holds.
    const std::unordered_map<std::string, std::string>& publishedStrings() const;
    const std::unordered_map<std::string, std::vector<std::string>>& publishedArrays() const;
    void setPublishedString(const std::string& identifier, std::string value);
    void setPublishedArray(const std::string& identifier, std::vector<std::string> values);
    void removePublishedString(const std::string& identifier);
    void removePublishedArray(const std::string& identifier);

    // A new subject for the subscriber; its earlier subscription to the generator, if any, is
    // dropped and hears nothing more. Subscriptions are never removed otherwise.
    Subject subscribe(const foundation::UUID& textGeneratorIdentifier, const std::string& subscriberIdentifier);
    // The same for every generator, recorded under commonGeneratorIdentifier().
    Subject subscribeToAllValues(const std::string& subscriberIdentifier);
    // To the generator's subscribers, then to those of every generator. Changes no store.
    void send(const foundation::UUID& textGeneratorIdentifier, const std::optional<std::string>& value) const;

    const std::unordered_map<foundation::UUID, SubscriptionSet>& subscriptions() const;
    const SubscriptionSet& allValueSubscriptions() const;
    const foundation::UUID& commonGeneratorIdentifier() const { return commonGeneratorIdentifier_; }

private:
    TextGeneratorPublisher();
    static std::shared_ptr<TextGeneratorPublisher> make();
    static Subject replaceSubscription(
        SubscriptionSet& set, const foundation::UUID& textGeneratorIdentifier, const std::string& subscriberIdentifier);
    void clearPublishedValues();

    std::unordered_map<std::string, std::string> publishedStrings_;
    std::unordered_map<std::string, std::vector<std::string>> publishedArrays_;
    std::vector<platform::AnyCancellable> cancellables_;
    std::unordered_map<foundation::UUID, SubscriptionSet> subscriptions_;
    SubscriptionSet allValueSubscriptions_;
    const foundation::UUID commonGeneratorIdentifier_ = foundation::UUID::random();
};

} // namespace vitrane::ui
