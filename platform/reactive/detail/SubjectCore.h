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
// list (a shared vector) and delivers without holding the lock, so
// subscribers may subscribe, cancel or send again from inside a delivery.
// Subscribing and cancelling change the list in place while no snapshot
// shares it and copy it otherwise, so that thousands of subscribers cost
// constant time each; sending copies nothing, and sending to a subject nobody
// listens to costs one atomic load. A cancelled entry releases its subscriber
// at once and leaves a gap, closed when gaps are half the list.
//
// Whether a snapshot shares the list is read from the list's use count, under
// the lock. The count of the current list only changes under the lock: a
// snapshot is taken under it, and a delivery gives its snapshot back under it
// (handBack). So when subscribing or cancelling reads a count of one, every
// delivery that used the list has given it back before this thread took the
// lock, and its reads of the entries happen before the list is changed in place
// or a subscriber is released. (The count itself is read relaxed; the lock is
// what orders the hand-over.)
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
                if (!list_ || list_.use_count() > 1) {
                    list_ = compacted();
                }
                token->index_ = list_->size();
                list_->push_back({token, subscriber});
                count_.store(list_->size() - gaps_, std::memory_order_release);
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
        handBack(snapshot);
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
        handBack(snapshot);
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
            gaps_ = 0;
            count_.store(0, std::memory_order_release);
        }
        if (!snapshot) {
            return;
        }
        for (const auto& entry : *snapshot) {
            if (entry.subscriber && !entry.token->isCancelled() && entry.token->passCompletion(completion)) {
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
        friend class SubjectCore;

        std::weak_ptr<SubjectCore> core_;
        // The token's place in the core's list; read and written under the core's lock.
        std::size_t index_ = 0;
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
            if (entry.subscriber && !entry.token->isCancelled() && entry.token->passValue(value)) {
                entry.subscriber->receiveValue(value);
            }
        }
    }

    // Gives a delivery's snapshot back. While it is still the current list, the count goes down
    // under the lock (the list itself holds another, so this is never the last); a snapshot of an
    // earlier list, which nobody changes in place any more, is let go after the lock, as its last
    // holder releases subscribers that may own a whole chain.
    void handBack(std::shared_ptr<const List>& snapshot) const
    {
        if (!snapshot) {
            return;
        }
        std::lock_guard lock(mutex_);
        if (snapshot == list_) {
            snapshot.reset();
        }
    }

    // The live entries of the list but `without` in a new one, each token told its new place.
    std::shared_ptr<List> compacted(const Token* without = nullptr)
    {
        auto next = std::make_shared<List>();
        if (list_) {
            next->reserve(list_->size() - gaps_ + 1);
            for (const auto& entry : *list_) {
                if (entry.subscriber && entry.token.get() != without) {
                    entry.token->index_ = next->size();
                    next->push_back(entry);
                }
            }
        }
        gaps_ = 0;
        return next;
    }

    void remove(const Token* token)
    {
        // Released after unlocking: they may own a whole chain.
        std::shared_ptr<List> dropped;
        AnySubscriber<Output, Failure> released;
        std::lock_guard lock(mutex_);
        if (!list_ || token->index_ >= list_->size() || (*list_)[token->index_].token.get() != token
            || !(*list_)[token->index_].subscriber) {
            return;
        }
        if (list_.use_count() > 1) {
            // A delivery holds the list: leave it as it is and go on with a copy. A count of one
            // is ordered after every delivery's use of the list by the lock (see handBack).
            dropped = std::exchange(list_, compacted(token));
        } else {
            released = std::move((*list_)[token->index_].subscriber);
            ++gaps_;
            if (gaps_ * 2 >= list_->size()) {
                dropped = std::exchange(list_, compacted());
            }
        }
        if (list_ && list_->empty()) {
            list_.reset();
        }
        count_.store(list_ ? list_->size() - gaps_ : 0, std::memory_order_release);
    }

    mutable std::mutex mutex_;
    std::shared_ptr<List> list_;
    // Entries of `list_` whose subscription was cancelled.
    std::size_t gaps_ = 0;
    std::atomic<std::size_t> count_{0};
    std::optional<Completion<Failure>> completion_;
};

} // namespace platform::detail
