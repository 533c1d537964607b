#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vitrane::ui {

class ContentProvider;
struct ContentAction;

// Whether a published value lives only on the running page or is also pushed into the content
// provider's environment values, where bindings resolve it.
enum class PublishDestination { runtime, environment };

struct StringPublishedValue {
    std::string value;

    bool isEmpty() const { return value.empty(); }
    bool operator==(const StringPublishedValue&) const = default;
};

struct ArrayPublishedValue {
    std::vector<std::string> value;

    bool isEmpty() const { return value.empty(); }
    bool operator==(const ArrayPublishedValue&) const = default;
};

// A published text or list of texts. Values of different kinds are never equal.
class PublishedValue {
public:
    PublishedValue(StringPublishedValue value) // NOLINT: either kind is a published value
        : value_(std::move(value))
    {
    }
    PublishedValue(ArrayPublishedValue value) // NOLINT: either kind is a published value
        : value_(std::move(value))
    {
    }

    bool isEmpty() const;
    // The text of a text value, null otherwise.
    const std::string* stringValue() const;
    // The list of a list value, null otherwise.
    const std::vector<std::string>* stringArrayValue() const;

    bool isEqual(const PublishedValue& other) const { return value_ == other.value_; }
    bool operator==(const PublishedValue& other) const { return isEqual(other); }

private:
    std::variant<StringPublishedValue, ArrayPublishedValue> value_;
};

// One published value: where it goes, the name it is published and looked up under, a label, the
// value and the identifier of the node that published it.
struct PublishedValueDescriptor {
    PublishDestination destination = PublishDestination::environment;
    std::string identifier;
    std::string displayName;
    PublishedValue value = StringPublishedValue{};
    std::string sourceViewIdentifier;

    bool operator==(const PublishedValueDescriptor&) const = default;
};

// The registry through which the views of one page share selections and texts: publishers store
// values under a name, subscribers hear about every publication under the names they follow
// except their own. Owned by the page's store; main thread only, callbacks run synchronously.
class PublishedValuesManager {
public:
    struct SubscriptionHandle {
        std::string identifier;

        auto operator<=>(const SubscriptionHandle&) const = default;
    };
    using Notify = std::function<void(const PublishedValueDescriptor&)>;

    PublishedValuesManager() = default;
    PublishedValuesManager(const PublishedValuesManager&) = delete;
    PublishedValuesManager& operator=(const PublishedValuesManager&) = delete;

    // Stores the descriptor, or removes its name when the value is empty; forwards an environment
    // value to the provider as a content action (an empty one clears it there); then tells the
    // subscribers of the name, whatever shouldNotifySubscribers says (that flag travels only to
    // the provider).
    void publish(const PublishedValueDescriptor& descriptor, const ContentProvider* contentProvider,
        bool shouldNotifySubscribers);
    const PublishedValueDescriptor* publishedValue(std::string_view identifier) const;
    // Every descriptor whose name begins with the prefix (case-sensitive).
    std::vector<PublishedValueDescriptor> publishedValues(std::string_view prefix) const;
    // Hands a content action to the provider; a clearing action first drops the environment value
    // of its name here. Nobody is notified.
    void perform(const ContentAction& contentAction, const ContentProvider& contentProvider);
    // One subscription per (value, subscriber): subscribing again replaces the earlier one. The
    // callback is not called with the current value.
    SubscriptionHandle subscribe(std::string valueIdentifier, std::string subscriberIdentifier, Notify notify);
    // Calls the subscribers of the descriptor's name, but not the node that published it.
    void notifySubscribers(const PublishedValueDescriptor& descriptor) const;
    // Removes an environment value of that name; a runtime value stays.
    void clearEnvironmentValue(std::string_view identifier);

    const std::map<std::string, PublishedValueDescriptor, std::less<>>& publishedValues() const
    {
        return publishedValues_;
    }
    std::size_t subscriptionCount() const { return subscriptions_.size(); }

private:
    struct Subscription {
        std::string valueIdentifier;
        std::string subscriberIdentifier;
        Notify notifyClosure;
    };

    std::map<std::string, PublishedValueDescriptor, std::less<>> publishedValues_;
    std::map<SubscriptionHandle, Subscription> subscriptions_;
};

} // namespace vitrane::ui
