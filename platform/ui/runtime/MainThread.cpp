#include "platform/ui/runtime/MainThread.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dispatch/DispatchQueue.h"

namespace platform::ui {

#ifndef NDEBUG
void requireMainThread(const char* what)
{
    if (!DispatchQueue::isMainThread()) {
        std::fprintf(stderr, "platform/ui: %s used off the main thread; it belongs to the main thread\n", what);
        std::fflush(stderr);
        std::abort();
    }
}
#endif

} // namespace platform::ui
