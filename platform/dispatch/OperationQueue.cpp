#include "platform/dispatch/OperationQueue.h"

#include <algorithm>
#include <condition_variable>
#include <optional>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/NoDestructor.h"

namespace platform {
namespace detail {

namespace {
// Set while an operation starts inline on this thread: one that becomes ready meanwhile (a
// cancelled one finishing at once frees a slot) goes to the dispatch queue instead, so starts
// never nest.
thread_local bool startingInline = false;
} // namespace

struct OperationQueueImpl : std::enable_shared_from_this<OperationQueueImpl> {
    OperationQueueImpl(std::string n, DispatchQueue q, int max, bool ownQueue)
        : name(std::move(n))
        , queue(std::move(q))
        , hasQueueOfItsOwn(ownQueue)
        , maxCount(max)
    {
    }

    const std::string name;
    DispatchQueue queue;
    // An underlying queue was given (or this is the main operation queue): every operation
    // starts there.
    bool hasQueueOfItsOwn;
    std::mutex mutex;
    std::condition_variable idle;
    std::vector<std::shared_ptr<Operation>> pending; // in the order they were added
    std::vector<std::shared_ptr<Operation>> executing;
    std::size_t running = 0;
    int maxCount;
    bool suspended = false;

    void add(std::shared_ptr<Operation> operation)
    {
        // Only a pending operation joins a queue, and only once.
        if (operation->isExecuting() || operation->isFinished()) {
            return;
        }
        {
            std::lock_guard opLock(operation->mutex_);
            if (!operation->queue_.expired()) {
                return;
            }
        }
        {
            std::lock_guard opLock(operation->mutex_);
            operation->queue_ = weak_from_this();
        }
        operation->addFinishObserver([weak = weak_from_this(), raw = operation.get()] {
            if (auto self = weak.lock()) {
                self->operationFinished(raw);
            }
        });
        {
            std::lock_guard lock(mutex);
            pending.push_back(std::move(operation));
        }
        schedule();
    }

    void operationFinished(const Operation* operation)
    {
        {
            std::lock_guard lock(mutex);
            const auto matches = [&](const auto& o) { return o.get() == operation; };
            if (std::erase_if(executing, matches) == 0) {
                // Finished before this queue started it (an asynchronous operation that
                // finishes itself when cancelled): it leaves the queue without a slot.
                std::erase_if(pending, matches);
                if (running == 0 && pending.empty()) {
                    idle.notify_all();
                }
                return;
            }
            --running;
            if (running == 0 && pending.empty()) {
                idle.notify_all();
            }
        }
        schedule();
    }

    void schedule()
    {
        std::vector<std::shared_ptr<Operation>> start;
        std::optional<DispatchQueue> target;
        bool mayStartInline = false;
        {
            std::lock_guard lock(mutex);
            target = queue;
            mayStartInline = !hasQueueOfItsOwn;
            if (suspended) {
                return;
            }
            for (auto it = pending.begin(); it != pending.end();) {
                if (maxCount >= 0 && running >= static_cast<std::size_t>(maxCount)) {
                    break;
                }
                if ((*it)->isReady()) {
                    ++running;
                    executing.push_back(*it);
                    start.push_back(std::move(*it));
                    it = pending.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& operation : start) {
            if (mayStartInline && !startingInline && operation->startsInline()) {
                struct Marker {
                    Marker() { startingInline = true; }
                    ~Marker() { startingInline = false; }
                } marker;
                operation->start();
            } else {
                target->async([operation] { operation->start(); });
            }
        }
    }
};

} // namespace detail

void Operation::cancel()
{
    cancelled_.store(true);
    // A cancelled operation is ready at once: let its queue look again.
    std::shared_ptr<detail::OperationQueueImpl> queue;
    {
        std::lock_guard lock(mutex_);
        queue = queue_.lock();
    }
    if (queue) {
        queue->schedule();
    }
}

bool Operation::isExecuting() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::executing;
}

bool Operation::isFinished() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::finished;
}

bool Operation::isReady() const
{
    if (isCancelled()) {
        return true;
    }
    std::vector<std::shared_ptr<Operation>> dependencies;
    {
        std::lock_guard lock(mutex_);
        dependencies = dependencies_;
    }
    return std::all_of(dependencies.begin(), dependencies.end(), [](const auto& d) { return d->isFinished(); });
}

void Operation::addDependency(const std::shared_ptr<Operation>& operation)
{
    {
        std::lock_guard lock(mutex_);
        dependencies_.push_back(operation);
    }
    operation->addFinishObserver([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            std::shared_ptr<detail::OperationQueueImpl> queue;
            {
                std::lock_guard lock(self->mutex_);
                queue = self->queue_.lock();
            }
            if (queue) {
                queue->schedule();
            }
        }
    });
}

void Operation::setCompletionBlock(Block block)
{
    std::lock_guard lock(mutex_);
    completion_ = std::move(block);
}

void Operation::addFinishObserver(std::function<void()> observer)
{
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::finished) {
            finishObservers_.push_back(std::move(observer));
            return;
        }
    }
    observer();
}

void Operation::start()
{
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::pending) {
            return;
        }
        state_ = State::executing;
    }
    if (isCancelled()) {
        finish();
        return;
    }
    main();
    if (!isAsynchronous()) {
        finish();
    }
}

void Operation::finish()
{
    Block completion;
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::finished) {
            return;
        }
        state_ = State::finished;
        completion = std::move(completion_);
        observers.swap(finishObservers_);
    }
    if (completion) {
        completion();
    }
    for (auto& observer : observers) {
        observer();
    }
}

OperationQueue::OperationQueue(std::string name)
    : impl_(std::make_shared<detail::OperationQueueImpl>(
        std::move(name), DispatchQueue::global(), defaultMaxConcurrentOperationCount, false))
{
}

OperationQueue OperationQueue::main()
{
    static NoDestructor<std::shared_ptr<detail::OperationQueueImpl>> impl(
        std::make_shared<detail::OperationQueueImpl>("main", DispatchQueue::main(), 1, true));
    return OperationQueue(*impl);
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) const
{
    impl_->add(std::move(operation));
}

void OperationQueue::addOperation(Block block) const
{
    impl_->add(std::make_shared<BlockOperation>(std::move(block)));
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    std::lock_guard lock(impl_->mutex);
    auto all = impl_->executing;
    all.insert(all.end(), impl_->pending.begin(), impl_->pending.end());
    return all;
}

void OperationQueue::setUnderlyingQueue(DispatchQueue queue) const
{
    std::lock_guard lock(impl_->mutex);
    impl_->queue = std::move(queue);
    impl_->hasQueueOfItsOwn = true;
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->maxCount;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) const
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->maxCount = count;
    }
    impl_->schedule();
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->suspended;
}

void OperationQueue::setSuspended(bool suspended) const
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->suspended = suspended;
    }
    if (!suspended) {
        impl_->schedule();
    }
}

void OperationQueue::cancelAllOperations() const
{
    std::vector<std::shared_ptr<Operation>> all;
    {
        std::lock_guard lock(impl_->mutex);
        all = impl_->pending;
        all.insert(all.end(), impl_->executing.begin(), impl_->executing.end());
    }
    for (auto& operation : all) {
        operation->cancel();
    }
}

void OperationQueue::waitUntilAllOperationsAreFinished() const
{
    std::unique_lock lock(impl_->mutex);
    impl_->idle.wait(lock, [&] { return impl_->pending.empty() && impl_->running == 0; });
}

std::size_t OperationQueue::operationCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->pending.size() + impl_->running;
}

const std::string& OperationQueue::name() const
{
    return impl_->name;
}

} // namespace platform
