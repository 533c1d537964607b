#pragma once

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/reactive/Subscriber.h"

namespace platform::detail {

// The subscriber list behind every subject. Sending takes a snapshot of the
// list (a shared, immutable vector) and delivers without holding the lock, so
// subscribers may subscribe, cancel or send again from inside a delivery.
// Subscribing and cancelling copy the list only while a delivery holds it;
// sending copies nothing, and sending to a subject nobody listens to costs
// one atomic load.
template <typename Output, typename Failure>
class SubjectCore : public std::enable_shared_from_this<SubjectCore<Output, Failure>> {
public:
    // Registers the subscriber, then hands it its subscription and, when
    // `initialUnderLock` (called with the list locked) gives one, a first value.
    // A completed subject sends its completion instead.
    template <typename Initial>
    void subscribe(const AnySubscriber<Output, Failure>& subscriber, Initial&& initialUnderLock)
    {
        auto token = std::make_shared<Token>(this->weak_from_this());
        std::optional<Completion<Failure>> ended;
        std::optional<Output> initial;
        {
            std::lock_guard lock(mutex_);
            if (completion_) {
                ended = completion_;
            } else {
                initial = initialUnderLock();
                writableList().push_back({token, subscriber});
                count_.store(list_->size(), std::memory_order_release);
            }
        }
        subscriber->receiveSubscription(token);
        if (ended) {
            subscriber->receiveCompletion(*ended);
            return;
        }
        if (initial && !token->isCancelled()) {
            subscriber->receiveValue(*initial);
        }
        // Values and a completion sent while the subscriber was being set up
        // waited at its gate; they follow the first value, in order.
        token->open(*subscriber);
    }

    void subscribe(const AnySubscriber<Output, Failure>& subscriber)
    {
        subscribe(subscriber, [] { return std::optional<Output>(); });
    }

    // Delivers to the subscribers present now; `underLock` runs while the list
    // is locked (a current-value subject stores its value there, so a
    // subscriber joining at the same time sees either the old value and this
    // delivery, or the new value as its first).
    template <typename UnderLock> void send(const Output& value, UnderLock&& underLock) const
    {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(mutex_);
            underLock();
            snapshot = list_;
        }
        deliver(snapshot, value);
    }

    void send(const Output& value) const
    {
        if (count_.load(std::memory_order_acquire) == 0) {
            return;
        }
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = list_;
        }
        deliver(snapshot, value);
    }

    void complete(const Completion<Failure>& completion)
    {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(mutex_);
            if (completion_) {
                return;
            }
            completion_ = completion;
            snapshot = std::move(list_);
            count_.store(0, std::memory_order_release);
        }
        if (!snapshot) {
            return;
        }
        for (const auto& entry : *snapshot) {
            if (!entry.token->isCancelled() && entry.token->passCompletion(completion)) {
                entry.subscriber->receiveCompletion(completion);
            }
        }
    }

    template <typename F> auto withLock(F&& f) const
    {
        std::lock_guard lock(mutex_);
        return f();
    }

    std::size_t subscriberCount() const { return count_.load(std::memory_order_acquire); }

private:
    class Token final : public Subscription {
    public:
        explicit Token(std::weak_ptr<SubjectCore> core)
            : core_(std::move(core))
        {
        }
        void cancel() override
        {
            if (cancelled_.exchange(true)) {
                return;
            }
            if (auto core = core_.lock()) {
                core->remove(this);
            }
        }
        bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

        // Until the subscriber has its subscription and first value, what is
        // sent to it waits here; once open, deliveries pass straight through.
        bool passValue(const Output& value)
        {
            if (open_.load(std::memory_order_acquire)) {
                return true;
            }
            std::lock_guard lock(gate_);
            if (open_.load(std::memory_order_relaxed)) {
                return true;
            }
            pendingValues_.push_back(value);
            return false;
        }
        bool passCompletion(const Completion<Failure>& completion)
        {
            if (open_.load(std::memory_order_acquire)) {
                return true;
            }
            std::lock_guard lock(gate_);
            if (open_.load(std::memory_order_relaxed)) {
                return true;
            }
            pendingCompletion_ = completion;
            return false;
        }
        void open(Subscriber<Output, Failure>& subscriber)
        {
            for (;;) {
                std::vector<Output> values;
                std::optional<Completion<Failure>> completion;
                {
                    std::lock_guard lock(gate_);
                    if (pendingValues_.empty() && !pendingCompletion_) {
                        open_.store(true, std::memory_order_release);
                        return;
                    }
                    values.swap(pendingValues_);
                    completion = std::exchange(pendingCompletion_, std::nullopt);
                }
                for (const auto& value : values) {
                    if (!isCancelled()) {
                        subscriber.receiveValue(value);
                    }
                }
                if (completion && !isCancelled()) {
                    subscriber.receiveCompletion(*completion);
                }
            }
        }

    private:
        std::weak_ptr<SubjectCore> core_;
        std::atomic<bool> cancelled_{false};
        std::atomic<bool> open_{false};
        std::mutex gate_;
        std::vector<Output> pendingValues_;
        std::optional<Completion<Failure>> pendingCompletion_;
    };

    struct Entry {
        std::shared_ptr<Token> token;
        AnySubscriber<Output, Failure> subscriber;
    };
    using List = std::vector<Entry>;

    static void deliver(const std::shared_ptr<const List>& snapshot, const Output& value)
    {
        if (!snapshot) {
            return;
        }
        for (const auto& entry : *snapshot) {
            // A subscription cancelled during this delivery hears nothing more.
            if (!entry.token->isCancelled() && entry.token->passValue(value)) {
                entry.subscriber->receiveValue(value);
            }
        }
    }

    // The list to change: the current one while no delivery holds it, else a copy that replaces it.
    // Snapshots are only taken under the lock, so a list nobody else holds stays so until unlocked;
    // subscribing and cancelling then cost no copy, however many subscribers there are.
    List& writableList()
    {
        if (!list_) {
            list_ = std::make_shared<List>();
        } else if (list_.use_count() > 1) {
            list_ = std::make_shared<List>(*list_);
        }
        return *list_;
    }

    void remove(const Token* token)
    {
        Entry removed; // released after unlocking: it may own a whole chain
        std::lock_guard lock(mutex_);
        if (!list_) {
            return;
        }
        auto found = std::find_if(
            list_->begin(), list_->end(), [token](const Entry& entry) { return entry.token.get() == token; });
        if (found == list_->end()) {
            return;
        }
        const auto index = found - list_->begin();
        List& list = writableList();
        removed = std::move(list[static_cast<std::size_t>(index)]);
        list.erase(list.begin() + index);
        count_.store(list.size(), std::memory_order_release);
    }

    mutable std::mutex mutex_;
    std::shared_ptr<List> list_;
    std::atomic<std::size_t> count_{0};
    std::optional<Completion<Failure>> completion_;
};

} // namespace platform::detail
