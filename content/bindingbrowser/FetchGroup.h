#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "content/bindingbrowser/BindingBrowserService.h"
#include "foundation/dispatch/Executor.h"
#include "foundation/future/Future.h"

namespace vitrane::core {

// The join of the concurrent requests of one content fetch: the binding browser's package fetch
// and the builder's single-request fetch (content/builder/InspectorContent.h) both wait for their
// requests through it.

// The children of one fetch: their lists collected in the order they finish. The first failure
// marks the others cancelled (their answers are then dropped) and the fetch ends once every
// child has ended.
struct ContentFetchGroup {
    using Result = BindingBrowserService::ContentResult;

    std::mutex mutex;
    BindingBrowserService::Responses collected;
    std::optional<foundation::AnyError> failure;
    std::size_t running = 0;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    foundation::Promise<Result> promise;

    static foundation::Future<Result> join(
        std::shared_ptr<ContentFetchGroup> group, std::vector<foundation::Future<Result>> children)
    {
        group->running = children.size();
        if (children.empty())
            return foundation::Future<Result>::withValue(Result::success({}));
        for (auto& child : children)
            child.onComplete(
                foundation::Dispatch::immediate, [group](const Result& result) { group->finished(result); });
        return group->promise.future();
    }

    void finished(const Result& result)
    {
        std::optional<Result> outcome;
        {
            const std::lock_guard lock(mutex);
            if (!failure) {
                if (result.isSuccess()) {
                    collected.insert(collected.end(), result.value().begin(), result.value().end());
                } else {
                    failure = result.error();
                    *cancelled = true;
                }
            }
            if (--running == 0)
                outcome = failure ? Result::failure(*failure) : Result::success(std::move(collected));
        }
        if (outcome)
            promise.complete(std::move(*outcome));
    }
};

// The failure a child gives when its answer was dropped.
struct CancelledFetch {
    std::string description() const { return "Cancelled"; }
};

} // namespace vitrane::core
