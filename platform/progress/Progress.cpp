#include "platform/progress/Progress.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/reactive/Subject.h"

namespace platform {

namespace {

// One lock for every tree: a change walks up through parents and reads children, and trees are
// small.
std::mutex& treeMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Held from a change until its fractions are sent, so that subscribers hear the values of
// concurrent changes in the order they were made; recursive, so that a subscriber may change
// the tree.
std::recursive_mutex& announceMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

struct Progress::State {
    explicit State(std::int64_t total)
        : totalUnitCount(total)
    {
    }

    std::int64_t totalUnitCount;
    std::int64_t completedUnitCount = 0;
    std::weak_ptr<Progress> parent;
    std::int64_t pendingUnitCount = 0; // of the parent
    std::vector<std::shared_ptr<Progress>> children;
    CurrentValueSubject<double, Never> fraction{0.0};
    double announced = 0;
};

struct Progress::Changes {
    std::vector<std::pair<CurrentValueSubject<double, Never>, double>> fractions;
    // Finished children leave their parents; they are let go after the lock.
    std::vector<std::shared_ptr<Progress>> released;

    // Sends outside the lock, so subscribers may read or change the tree.
    void announce()
    {
        for (const auto& [subject, value] : fractions)
            subject.send(value);
    }
};

Progress::Progress(Private, std::int64_t totalUnitCount)
    : state_(std::make_unique<State>(totalUnitCount))
{
}

Progress::~Progress() = default;

std::shared_ptr<Progress> Progress::make(std::int64_t totalUnitCount)
{
    return std::make_shared<Progress>(Private{}, totalUnitCount);
}

std::shared_ptr<Progress> Progress::make(
    std::int64_t totalUnitCount, const std::shared_ptr<Progress>& parent, std::int64_t pendingUnitCount)
{
    auto progress = make(totalUnitCount);
    if (parent)
        parent->addChild(progress, pendingUnitCount);
    return progress;
}

double Progress::fractionLocked() const
{
    const auto& state = *state_;
    if (state.totalUnitCount <= 0)
        return 0;
    double completed = static_cast<double>(state.completedUnitCount);
    for (const auto& child : state.children)
        completed += child->fractionLocked() * static_cast<double>(child->state_->pendingUnitCount);
    return std::clamp(completed / static_cast<double>(state.totalUnitCount), 0.0, 1.0);
}

bool Progress::isFinishedLocked() const
{
    return state_->totalUnitCount > 0 && state_->completedUnitCount >= state_->totalUnitCount;
}

void Progress::changedLocked(Changes& changes)
{
    Progress* node = this;
    while (node) {
        auto& state = *node->state_;
        const double fraction = node->fractionLocked();
        if (fraction != state.announced) {
            state.announced = fraction;
            changes.fractions.emplace_back(state.fraction, fraction);
        }
        auto parent = state.parent.lock();
        if (parent && node->isFinishedLocked()) {
            // The child's pending units become the parent's completed units.
            auto& siblings = parent->state_->children;
            const auto found = std::find_if(
                siblings.begin(), siblings.end(), [node](const auto& child) { return child.get() == node; });
            if (found != siblings.end()) {
                changes.released.push_back(*found);
                siblings.erase(found);
                parent->state_->completedUnitCount += state.pendingUnitCount;
            }
            state.parent.reset();
        }
        node = parent.get();
    }
}

std::int64_t Progress::totalUnitCount() const
{
    std::lock_guard lock(treeMutex());
    return state_->totalUnitCount;
}

void Progress::setTotalUnitCount(std::int64_t count)
{
    std::lock_guard order(announceMutex());
    Changes changes;
    {
        std::lock_guard lock(treeMutex());
        state_->totalUnitCount = count;
        changedLocked(changes);
    }
    changes.announce();
}

std::int64_t Progress::completedUnitCount() const
{
    std::lock_guard lock(treeMutex());
    return state_->completedUnitCount;
}

void Progress::setCompletedUnitCount(std::int64_t count)
{
    std::lock_guard order(announceMutex());
    Changes changes;
    {
        std::lock_guard lock(treeMutex());
        state_->completedUnitCount = count;
        changedLocked(changes);
    }
    changes.announce();
}

double Progress::fractionCompleted() const
{
    std::lock_guard lock(treeMutex());
    return fractionLocked();
}

bool Progress::isFinished() const
{
    std::lock_guard lock(treeMutex());
    return isFinishedLocked();
}

bool Progress::isIndeterminate() const
{
    std::lock_guard lock(treeMutex());
    return state_->totalUnitCount < 0;
}

void Progress::addChild(const std::shared_ptr<Progress>& child, std::int64_t pendingUnitCount)
{
    if (!child || child.get() == this)
        return;
    std::lock_guard order(announceMutex());
    Changes changes;
    {
        std::lock_guard lock(treeMutex());
        auto& childState = *child->state_;
        if (!childState.parent.expired())
            return;
        // A child may not take in one of its ancestors.
        for (auto ancestor = state_->parent.lock(); ancestor; ancestor = ancestor->state_->parent.lock()) {
            if (ancestor == child)
                return;
        }
        childState.parent = weak_from_this();
        childState.pendingUnitCount = pendingUnitCount;
        state_->children.push_back(child);
        child->changedLocked(changes);
        changedLocked(changes);
    }
    changes.announce();
}

std::vector<std::shared_ptr<Progress>> Progress::children() const
{
    std::lock_guard lock(treeMutex());
    return state_->children;
}

AnyPublisher<double, Never> Progress::fractionCompletedPublisher() const
{
    std::lock_guard lock(treeMutex());
    return state_->fraction.eraseToAnyPublisher();
}

} // namespace platform
