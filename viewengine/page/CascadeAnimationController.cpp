#include "viewengine/page/CascadeAnimationController.h"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/runtime/Transaction.h"

namespace vitrane::ui {

namespace {
// Long enough for the children that appear together to queue before the first one runs.
constexpr double firstRunDelay = 0.1;
} // namespace

std::shared_ptr<CascadeAnimationController> CascadeAnimationController::make(double delayBetweenTasks)
{
    return std::make_shared<CascadeAnimationController>(Token{}, delayBetweenTasks);
}

CascadeAnimationController::CascadeAnimationController(Token, double delayBetweenTasks)
    : delayBetweenTasks_(delayBetweenTasks)
{
}

foundation::UUID CascadeAnimationController::addTask(std::int64_t xOrder, std::int64_t yOrder,
    std::optional<platform::ui::Animation> animation, std::function<void()> work)
{
    const auto id = foundation::UUID::random();
    allAnimationTasks_.push_back({id, xOrder, yOrder, std::move(animation), std::move(work)});
    std::stable_sort(allAnimationTasks_.begin(), allAnimationTasks_.end(),
        [](const auto& a, const auto& b) { return a.yOrder != b.yOrder ? a.yOrder < b.yOrder : a.xOrder < b.xOrder; });
    scheduleOnMain(firstRunDelay, &CascadeAnimationController::runNextTask);
    return id;
}

void CascadeAnimationController::removeTask(const foundation::UUID& id)
{
    std::erase_if(allAnimationTasks_, [&](const auto& task) { return task.id == id; });
}

void CascadeAnimationController::reset()
{
    allAnimationTasks_.clear();
    animationInProgress_ = false;
}

void CascadeAnimationController::runNextTask()
{
    // Without a pause every queued task runs now, each in its own animated change; a loop rather
    // than the next call from within, so a long list does not deepen the stack.
    while (!allAnimationTasks_.empty() && !animationInProgress_) {
        auto task = std::move(allAnimationTasks_.front());
        allAnimationTasks_.erase(allAnimationTasks_.begin());
        animationInProgress_ = true;
        platform::ui::withAnimation(task.animation, task.work);
        if (delayBetweenTasks_ > 0) {
            scheduleOnMain(delayBetweenTasks_, &CascadeAnimationController::endPause);
            return;
        }
        animationInProgress_ = false;
    }
}

void CascadeAnimationController::endPause()
{
    animationInProgress_ = false;
    runNextTask();
}

void CascadeAnimationController::scheduleOnMain(double seconds, void (CascadeAnimationController::*step)())
{
    platform::DispatchQueue::main().asyncAfter(seconds, [weak = weak_from_this(), step] {
        if (const auto controller = weak.lock())
            ((*controller).*step)();
    });
}

} // namespace vitrane::ui
