#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/reactive/Publisher.h"

namespace platform {

// A node of a progress tree, with the platform's unit rules. A node counts its own completed
// units out of its total; a child counts for a number of pending units of its parent, which it
// fills by its own fraction, and when the child finishes those units become completed units of
// the parent and the child leaves the tree. So a batch's progress is a tree of its steps and its
// fraction follows them without polling.
//
// Shared (made by make(), held as shared_ptr; a parent holds its children, a child its parent
// weakly). Used from any thread: the tree's state is behind one lock, and the fraction publishers
// send after it is released, on the thread that made the change.
class Progress : public std::enable_shared_from_this<Progress> {
public:
    // A total below 0 is indeterminate (fraction 0 until a total is set).
    static std::shared_ptr<Progress> make(std::int64_t totalUnitCount = -1);
    // A child of the parent that counts for `pendingUnitCount` of its units.
    static std::shared_ptr<Progress> make(
        std::int64_t totalUnitCount, const std::shared_ptr<Progress>& parent, std::int64_t pendingUnitCount);

    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    std::int64_t totalUnitCount() const;
    void setTotalUnitCount(std::int64_t count);
    std::int64_t completedUnitCount() const;
    void setCompletedUnitCount(std::int64_t count);

    // (completed + each child's fraction × its pending units) / total, at most 1; 0 while the
    // total is not above 0.
    double fractionCompleted() const;
    // The total is above 0 and completed has reached it.
    bool isFinished() const;
    bool isIndeterminate() const;

    // Adds a child counting for `pendingUnitCount` units. A child that has a parent already is
    // left where it is; one already finished completes its units at once.
    void addChild(const std::shared_ptr<Progress>& child, std::int64_t pendingUnitCount);
    // The children still running.
    std::vector<std::shared_ptr<Progress>> children() const;

    // The fraction: the current value first, then every change.
    AnyPublisher<double, Never> fractionCompletedPublisher() const;

private:
    struct Private { };

public:
    Progress(Private, std::int64_t totalUnitCount);

private:
    struct State;
    struct Changes;
    double fractionLocked() const;
    bool isFinishedLocked() const;
    // After a change of this node: finishes it into its parent when done, and collects the
    // fractions to announce up to the root.
    void changedLocked(Changes& changes);

    std::unique_ptr<State> state_;
};

} // namespace platform
