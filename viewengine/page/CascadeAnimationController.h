#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "platform/ui/graphics/Animation.h"

namespace vitrane::ui {

// Releases the children of one container into place one after another, in reading order (top
// row first, left to right), with a fixed pause between two children. Each child queues one task
// when it becomes visible; tasks queued within a tenth of a second are sorted before the first
// runs. Shared (std::shared_ptr) by the container and its children; main queue only.
class CascadeAnimationController : public std::enable_shared_from_this<CascadeAnimationController> {
public:
    struct AnimationTask {
        foundation::UUID id;
        std::int64_t xOrder = 0;
        std::int64_t yOrder = 0;
        std::optional<platform::ui::Animation> animation;
        std::function<void()> work;

        // Tasks are ordered and equal by position alone.
        bool operator==(const AnimationTask& other) const { return xOrder == other.xOrder && yOrder == other.yOrder; }
    };

    // The pause after each task before the next one runs.
    static std::shared_ptr<CascadeAnimationController> make(double delayBetweenTasks);

    double delayBetweenTasks() const { return delayBetweenTasks_; }
    const std::vector<AnimationTask>& allAnimationTasks() const { return allAnimationTasks_; }
    bool animationInProgress() const { return animationInProgress_; }

    // Queues the work (done with the animation) at the child's position and asks for a run a
    // tenth of a second from now. Tasks at the same position keep the order they were added in.
    foundation::UUID addTask(std::int64_t xOrder, std::int64_t yOrder, std::optional<platform::ui::Animation> animation,
        std::function<void()> work);
    void removeTask(const foundation::UUID& id);
    // Empties the queue and ends the pause, so the next task added starts the chain again.
    void reset();
    // Runs the first queued task unless one is running or pausing; with no pause, runs them all.
    void runNextTask();

private:
    struct Token { };

public:
    CascadeAnimationController(Token, double delayBetweenTasks);

private:
    // Calls the step a while from now, if the controller still exists then.
    void scheduleOnMain(double seconds, void (CascadeAnimationController::*step)());
    void endPause();

    double delayBetweenTasks_;
    std::vector<AnimationTask> allAnimationTasks_;
    bool animationInProgress_ = false;
};

} // namespace vitrane::ui
