#include "platform/dispatch/LargeStack.h"

#include <exception>

#include <pthread.h>

#include "platform/dispatch/DispatchQueue.h"

namespace platform {

void runOnLargeStack(const std::function<void()>& work)
{
    if (DispatchQueue::isMainThread()) {
        work();
        return;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, largeStackSize);
    // The thread reads the job only while the caller waits in the join, so nothing it touches
    // goes away before it ends. An exception the work lets out travels back to the caller.
    struct Job {
        const std::function<void()>& work;
        std::exception_ptr failure;
    } job{work, nullptr};
    pthread_t thread;
    const auto started = pthread_create(
        &thread, &attributes,
        [](void* context) -> void* {
            auto& job = *static_cast<Job*>(context);
            try {
                job.work();
            } catch (...) {
                job.failure = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        work();
        return;
    }
    pthread_join(thread, nullptr);
    if (job.failure)
        std::rethrow_exception(job.failure);
}

} // namespace platform
