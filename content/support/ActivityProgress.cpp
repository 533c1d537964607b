#include "content/support/ActivityProgress.h"

#include <algorithm>
#include <utility>

#include "foundation/dispatch/Executor.h"
#include "foundation/network/Session.h"
#include "platform/notifications/NotificationCenter.h"

namespace vitrane::core {

using foundation::Future;

ProgressValues ProgressValues::fromTransfer(const foundation::network::Progress& progress)
{
    ProgressValues values;
    values.isIndeterminate = progress.totalUnitCount < 0;
    values.totalUnitCount = progress.totalUnitCount;
    values.completedUnitCount = progress.completedUnitCount;
    values.additionalDescription = values.isIndeterminate
        ? std::to_string(progress.completedUnitCount) + " bytes"
        : std::to_string(progress.completedUnitCount) + " of " + std::to_string(progress.totalUnitCount) + " bytes";
    return values;
}

namespace {
// The smaller of the total and the count, taking the total only when it is smaller, so a count
// that is not a number stays as it is.
double capped(double total, double count)
{
    return total < count ? total : count;
}
} // namespace

ActivityProgress::ActivityProgress(Private, State state)
    : queue_(platform::DispatchQueue::serial("com.vastel.vitrane.activity-progress"))
    , state_(std::move(state))
{
}

ActivityProgress::~ActivityProgress() = default;

ActivityProgress::Node ActivityProgress::make()
{
    return std::make_shared<ActivityProgress>(Private{}, State{});
}

ActivityProgress::Node ActivityProgress::make(std::string description, std::string detailedDescription,
    std::vector<Node> children, double totalUnitCount, double completedUnitCount)
{
    State state;
    state.totalUnitCount = totalUnitCount;
    state.completedUnitCount = completedUnitCount;
    state.isIndeterminate = totalUnitCount <= 0;
    state.performanceCheckpoint = PerformanceMonitor::shared()->start(description);
    state.description = std::move(description);
    state.detailedDescription = std::move(detailedDescription);
    state.children = std::move(children);
    return std::make_shared<ActivityProgress>(Private{}, std::move(state));
}

template <typename F> auto ActivityProgress::enter(F work) const
{
    using R = std::invoke_result_t<F&>;
    // The node stays alive until its work has run.
    auto self = shared_from_this();
    return Future<R>::run(
        foundation::asyncExecutor(queue_), [self, work = std::move(work)]() mutable { return work(); });
}

void ActivityProgress::postProgressUpdated(const Node& node)
{
    platform::DispatchQueue::main().async([node] {
        platform::NotificationCenter::defaultCenter().post(std::string(progressUpdated), platform::AnyObject(node));
    });
}

Future<ActivityProgress::Done> ActivityProgress::change(bool announce, std::function<void(State&)> mutation)
{
    auto self = shared_from_this();
    return enter([this, self, announce, mutation = std::move(mutation)] {
        mutation(state_);
        if (announce)
            postProgressUpdated(self);
        return Done{};
    });
}

Future<ActivityProgress::State> ActivityProgress::state() const
{
    return enter([this] { return state_; });
}
Future<double> ActivityProgress::totalUnitCount() const
{
    return enter([this] { return state_.totalUnitCount; });
}
Future<double> ActivityProgress::completedUnitCount() const
{
    return enter([this] { return state_.completedUnitCount; });
}
Future<std::string> ActivityProgress::description() const
{
    return enter([this] { return state_.description; });
}
Future<std::string> ActivityProgress::detailedDescription() const
{
    return enter([this] { return state_.detailedDescription; });
}
Future<bool> ActivityProgress::isIndeterminate() const
{
    return enter([this] { return state_.isIndeterminate; });
}
Future<std::optional<PerformanceCheckpoint>> ActivityProgress::performanceCheckpoint() const
{
    return enter([this] { return state_.performanceCheckpoint; });
}
Future<std::vector<ActivityProgress::Node>> ActivityProgress::children() const
{
    return enter([this] { return state_.children; });
}

Future<ActivityProgress::Node> ActivityProgress::addChild(std::string description, double totalUnitCount)
{
    auto self = shared_from_this();
    return enter([this, self, description = std::move(description), totalUnitCount]() mutable {
        auto child = make(std::move(description), "", {}, totalUnitCount, 0);
        state_.children.push_back(child);
        postProgressUpdated(self);
        return child;
    });
}

Future<ActivityProgress::Node> ActivityProgress::addChild(std::string description, std::int64_t totalUnitCount)
{
    return addChild(std::move(description), static_cast<double>(totalUnitCount));
}

Future<ActivityProgress::Node> ActivityProgress::addChild(std::string description)
{
    return addChild(std::move(description), 0.0);
}

Future<ActivityProgress::Done> ActivityProgress::removeChild(Node child)
{
    auto self = shared_from_this();
    const auto id = child->id();
    return child->performanceCheckpoint().flatMap(
        [this, self, id](const std::optional<PerformanceCheckpoint>& checkpoint) {
            return change(true, [id, checkpoint](State& state) {
                if (checkpoint)
                    PerformanceMonitor::shared()->end(*checkpoint);
                std::erase_if(state.children, [&](const Node& node) { return node->id() == id; });
            });
        });
}

void ActivityProgress::scheduleRemoveChild(Node child)
{
    (void)removeChild(std::move(child));
}

Future<ActivityProgress::Done> ActivityProgress::advance(double amount)
{
    return change(true, [amount](State& state) {
        state.completedUnitCount = capped(state.totalUnitCount, state.completedUnitCount + amount);
    });
}

Future<ActivityProgress::Done> ActivityProgress::setDescription(std::string description)
{
    return change(true, [description = std::move(description)](State& state) { state.description = description; });
}

Future<ActivityProgress::Done> ActivityProgress::setCompletedUnitCount(double count, bool update)
{
    return change(update, [count](State& state) { state.completedUnitCount = capped(state.totalUnitCount, count); });
}

Future<ActivityProgress::Done> ActivityProgress::setTotalUnitCount(double total, bool update)
{
    return change(update, [total](State& state) { state.totalUnitCount = total; });
}

Future<ActivityProgress::Done> ActivityProgress::setDetailedDescription(std::string text, bool update)
{
    return change(update, [text = std::move(text)](State& state) { state.detailedDescription = text; });
}

Future<ActivityProgress::Done> ActivityProgress::setCompletedFraction(double fraction, bool update)
{
    return change(update, [fraction](State& state) { state.completedUnitCount = fraction * state.totalUnitCount; });
}

Future<ActivityProgress::Done> ActivityProgress::setIsIndeterminate(bool indeterminate, bool update)
{
    return change(update, [indeterminate](State& state) { state.isIndeterminate = indeterminate; });
}

void ActivityProgress::scheduleTwice(Future<Done> operation)
{
    operation.onComplete(
        foundation::Dispatch::immediate, [self = shared_from_this()](const Done&) { postProgressUpdated(self); });
}

void ActivityProgress::scheduleCompletedFraction(double fraction)
{
    scheduleTwice(setCompletedFraction(fraction, true));
}
void ActivityProgress::scheduleCompletedUnitCount(double count)
{
    scheduleTwice(setCompletedUnitCount(count, true));
}
void ActivityProgress::scheduleTotalUnitCount(double total)
{
    scheduleTwice(setTotalUnitCount(total, true));
}

Future<ActivityProgress::Done> ActivityProgress::update(const ProgressValues& progress)
{
    (void)setIsIndeterminate(progress.isIndeterminate, false);
    (void)setTotalUnitCount(static_cast<double>(progress.totalUnitCount), false);
    const auto completed = static_cast<double>(progress.completedUnitCount);
    (void)change(
        false, [completed](State& state) { state.completedUnitCount = capped(state.totalUnitCount, completed); });
    // Blocks of the serial queue run in order, so the last entry announces the whole copy.
    return change(true, [text = progress.additionalDescription](State& state) { state.detailedDescription = text; });
}

void ActivityProgress::scheduleUpdate(ProgressValues progress)
{
    (void)update(progress);
}

} // namespace vitrane::core
