#include "platform/notifications/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <type_traits>
#include <vector>

#include "platform/support/NoDestructor.h"

namespace platform {

std::optional<std::int64_t> Notification::integer(const std::string& key) const
{
    auto found = userInfo.find(key);
    if (found == userInfo.end()) {
        return std::nullopt;
    }
    const std::any& any = found->second;
    std::optional<std::int64_t> result;
    auto tryType = [&]<typename T>(T*) {
        if (const T* v = std::any_cast<T>(&any)) {
            if constexpr (std::is_unsigned_v<T>) {
                if (*v <= static_cast<std::make_unsigned_t<std::int64_t>>(std::numeric_limits<std::int64_t>::max())) {
                    result = static_cast<std::int64_t>(*v);
                }
            } else {
                result = static_cast<std::int64_t>(*v);
            }
        }
    };
    tryType(static_cast<int*>(nullptr));
    tryType(static_cast<long*>(nullptr));
    tryType(static_cast<long long*>(nullptr));
    tryType(static_cast<short*>(nullptr));
    tryType(static_cast<unsigned*>(nullptr));
    tryType(static_cast<unsigned long*>(nullptr));
    tryType(static_cast<unsigned long long*>(nullptr));
    tryType(static_cast<unsigned short*>(nullptr));
    return result;
}

std::optional<std::string> Notification::string(const std::string& key) const
{
    if (const auto* text = value<std::string>(key)) {
        return *text;
    }
    if (const auto* literal = value<const char*>(key); literal && *literal) {
        return std::string(*literal);
    }
    return std::nullopt;
}

namespace {

struct Observer {
    std::uint64_t id;
    std::optional<std::string> name;
    const void* object;
    std::optional<DispatchQueue> queue;
    NotificationCenter::Block block;
    std::atomic<bool> removed{false};

    bool matches(const Notification& notification) const
    {
        return (!name || *name == notification.name) && (!object || object == notification.object.identity());
    }
};

using ObserverList = std::vector<std::shared_ptr<Observer>>;

} // namespace

// Posting takes a snapshot of the list and delivers without the lock, so
// observers may post, add or remove observers from inside a delivery. The
// list is copied only to change it while a post holds it: snapshots are taken
// under the lock, so one nobody else holds stays so until unlocked.
struct NotificationCenter::State {
    mutable std::mutex mutex;
    std::shared_ptr<ObserverList> observers = std::make_shared<ObserverList>();
    std::uint64_t nextId = 1;

    ObserverList& writableObservers()
    {
        if (observers.use_count() > 1) {
            observers = std::make_shared<ObserverList>(*observers);
        }
        return *observers;
    }

    NotificationObserverToken add(
        std::optional<std::string> name, AnyObject object, std::optional<DispatchQueue> queue, Block block)
    {
        auto observer = std::make_shared<Observer>();
        observer->name = std::move(name);
        observer->object = object.identity();
        observer->queue = std::move(queue);
        observer->block = std::move(block);
        std::lock_guard lock(mutex);
        observer->id = nextId++;
        writableObservers().push_back(observer);
        return NotificationObserverToken{observer->id};
    }

    void remove(NotificationObserverToken token)
    {
        std::shared_ptr<Observer> removed; // released after unlocking: its block may own anything
        std::lock_guard lock(mutex);
        auto found = std::find_if(observers->begin(), observers->end(),
            [&](const std::shared_ptr<Observer>& o) { return o->id == token.id; });
        if (found == observers->end()) {
            return;
        }
        (*found)->removed.store(true, std::memory_order_release);
        const auto index = found - observers->begin();
        ObserverList& list = writableObservers();
        removed = std::move(list[static_cast<std::size_t>(index)]);
        list.erase(list.begin() + index);
    }

    void post(const Notification& notification) const
    {
        std::shared_ptr<const ObserverList> snapshot;
        {
            std::lock_guard lock(mutex);
            snapshot = observers;
        }
        for (const auto& observer : *snapshot) {
            if (observer->removed.load(std::memory_order_acquire) || !observer->matches(notification)) {
                continue;
            }
            if (observer->queue) {
                observer->queue->async([observer, notification] {
                    if (!observer->removed.load(std::memory_order_acquire)) {
                        observer->block(notification);
                    }
                });
            } else {
                observer->block(notification);
            }
        }
    }
};

NotificationCenter::NotificationCenter()
    : state_(std::make_shared<State>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: other threads may post while static destructors run.
    static NoDestructor<NotificationCenter> center;
    return *center;
}

NotificationObserverToken NotificationCenter::addObserver(
    std::optional<std::string> name, AnyObject object, std::optional<DispatchQueue> queue, Block block)
{
    return state_->add(std::move(name), std::move(object), std::move(queue), std::move(block));
}

void NotificationCenter::removeObserver(NotificationObserverToken token)
{
    state_->remove(token);
}

AnyCancellable NotificationCenter::observe(
    std::optional<std::string> name, AnyObject object, std::optional<DispatchQueue> queue, Block block)
{
    auto token = addObserver(std::move(name), std::move(object), std::move(queue), std::move(block));
    return AnyCancellable([weak = std::weak_ptr<State>(state_), token] {
        if (auto state = weak.lock()) {
            state->remove(token);
        }
    });
}

AnyPublisher<Notification, Never> NotificationCenter::publisher(std::string name, AnyObject object)
{
    using Subscriber = AnySubscriber<Notification, Never>;
    return AnyPublisher<Notification, Never>(
        [weak = std::weak_ptr<State>(state_), name = std::move(name), object](const Subscriber& subscriber) {
            class Link final : public Subscription {
            public:
                explicit Link(std::weak_ptr<State> state)
                    : state_(std::move(state))
                {
                }
                void cancel() override
                {
                    if (auto state = state_.lock()) {
                        state->remove(token);
                    }
                }
                std::weak_ptr<State> state_;
                NotificationObserverToken token;
            };
            auto link = std::make_shared<Link>(weak);
            auto state = weak.lock();
            if (!state) {
                subscriber->receiveSubscription(link);
                return;
            }
            // The observer holds the subscriber; cancelling removes the observer.
            link->token = state->add(name, object, std::nullopt,
                [subscriber](const Notification& notification) { subscriber->receiveValue(notification); });
            subscriber->receiveSubscription(link);
        });
}

void NotificationCenter::post(const Notification& notification)
{
    state_->post(notification);
}

void NotificationCenter::post(std::string name, AnyObject object, UserInfo userInfo)
{
    post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

std::size_t NotificationCenter::observerCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->observers->size();
}

} // namespace platform
