#include "platform/notifications/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <iterator>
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

// In the order of their ids; a removed observer leaves a gap (no observer) until gaps are half
// the list.
struct ObserverEntry {
    std::uint64_t id;
    std::shared_ptr<Observer> observer;
};
using ObserverList = std::vector<ObserverEntry>;

} // namespace

// Posting takes a snapshot of the list and delivers without the lock, so
// observers may post, add or remove observers from inside a delivery. Adding
// and removing change the list in place while no snapshot shares it and copy
// it otherwise, so that each costs little however many observers there are.
// Whether a snapshot shares the list is read from its use count under the
// lock; the current list's count only changes under the lock (a post takes its
// snapshot and gives it back under it), so a count of one read there comes
// after every post's last use of the list, and the list may be changed in
// place and an observer released. The count is read relaxed: the lock is what
// orders the hand-over.
struct NotificationCenter::State {
    mutable std::mutex mutex;
    std::shared_ptr<ObserverList> observers = std::make_shared<ObserverList>();
    std::size_t gaps = 0;
    std::uint64_t nextId = 1;

    NotificationObserverToken add(
        std::optional<std::string> name, AnyObject object, std::optional<DispatchQueue> queue, Block block)
    {
        auto observer = std::make_shared<Observer>();
        observer->name = std::move(name);
        observer->object = object.identity();
        observer->queue = std::move(queue);
        observer->block = std::move(block);
        std::shared_ptr<ObserverList> dropped;
        std::lock_guard lock(mutex);
        observer->id = nextId++;
        if (observers.use_count() > 1)
            dropped = std::exchange(observers, compacted());
        observers->push_back({observer->id, observer});
        return NotificationObserverToken{observer->id};
    }

    void remove(NotificationObserverToken token)
    {
        // Released after unlocking: an observer's block may own anything.
        std::shared_ptr<ObserverList> dropped;
        std::shared_ptr<Observer> released;
        std::lock_guard lock(mutex);
        const auto found = std::lower_bound(observers->begin(), observers->end(), token.id,
            [](const ObserverEntry& entry, std::uint64_t id) { return entry.id < id; });
        if (found == observers->end() || found->id != token.id || !found->observer) {
            return;
        }
        found->observer->removed.store(true, std::memory_order_release);
        // A count of one comes after every post's use of the list (see handBack).
        if (observers.use_count() > 1) {
            dropped = std::exchange(observers, compacted(token.id));
            return;
        }
        released = std::move(found->observer);
        if (++gaps * 2 >= observers->size())
            dropped = std::exchange(observers, compacted());
    }

    // The observers of the list but `without` in a new list.
    std::shared_ptr<ObserverList> compacted(std::uint64_t without = 0)
    {
        auto next = std::make_shared<ObserverList>();
        next->reserve(observers->size() - gaps + 1);
        std::copy_if(observers->begin(), observers->end(), std::back_inserter(*next),
            [without](const ObserverEntry& entry) { return entry.observer && entry.id != without; });
        gaps = 0;
        return next;
    }

    void post(const Notification& notification) const
    {
        std::shared_ptr<const ObserverList> snapshot;
        {
            std::lock_guard lock(mutex);
            snapshot = observers;
        }
        for (const auto& entry : *snapshot) {
            const auto& observer = entry.observer;
            if (!observer || observer->removed.load(std::memory_order_acquire) || !observer->matches(notification)) {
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
        handBack(snapshot);
    }

    // Gives a post's snapshot back: under the lock while it is still the current list (which holds
    // another count, so this is never the last), after it for an earlier list, whose last holder
    // releases observers whose blocks may own anything.
    void handBack(std::shared_ptr<const ObserverList>& snapshot) const
    {
        std::lock_guard lock(mutex);
        if (snapshot == observers) {
            snapshot.reset();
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
    return state_->observers->size() - state_->gaps;
}

} // namespace platform
