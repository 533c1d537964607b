#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/Notification.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Publisher.h"

namespace platform {

// Identifies one observer for removal.
struct NotificationObserverToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const NotificationObserverToken&) const = default;
};

// Named notifications, posted by anyone and delivered to every matching
// observer. An observer without a queue runs synchronously on the posting
// thread, inside post(); one with a queue gets the notification
// asynchronously on that queue. Safe to use from several threads. Once
// removeObserver() returns, the observer is not called again by posts that
// start afterwards, nor by deliveries still waiting on its queue.
class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre.
    static NotificationCenter& defaultCenter();

    // `name` absent: every notification; `object` empty: from any object.
    NotificationObserverToken addObserver(
        std::optional<std::string> name, AnyObject object, std::optional<DispatchQueue> queue, Block block);
    void removeObserver(NotificationObserverToken token);

    // The same observation, ended when the returned token goes.
    AnyCancellable observe(
        std::optional<std::string> name, AnyObject object, std::optional<DispatchQueue> queue, Block block);

    // The notifications of that name (and object) as a publisher; values come
    // on the posting thread.
    AnyPublisher<Notification, Never> publisher(std::string name, AnyObject object = {});

    void post(const Notification& notification);
    void post(std::string name, AnyObject object = {}, UserInfo userInfo = {});

    std::size_t observerCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform
