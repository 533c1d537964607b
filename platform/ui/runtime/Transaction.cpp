#include "platform/ui/runtime/Transaction.h"

#include <chrono>
#include <utility>

#include "platform/time/Clock.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::ui {

namespace {
// Main thread only, so a plain variable; nested calls restore the outer one.
std::optional<std::optional<Animation>> current;
} // namespace

void withAnimation(std::optional<Animation> animation, const std::function<void()>& body)
{
    requireMainThread("withAnimation");
    auto saved = std::exchange(current, std::optional<std::optional<Animation>>(std::move(animation)));
    struct Restore {
        std::optional<std::optional<Animation>>& slot;
        std::optional<std::optional<Animation>> saved;
        ~Restore() { slot = std::move(saved); }
    } restore{current, std::move(saved)};
    if (body) {
        body();
    }
}

void withAnimation(const std::function<void()>& body)
{
    withAnimation(Animation::standard(), body);
}

std::optional<std::optional<Animation>> currentTransactionAnimation()
{
    return current;
}

double animationTime()
{
    return std::chrono::duration<double>(Clock::current().uptime()).count();
}

} // namespace platform::ui
