#include "foundation/locks/PThreadMutex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace foundation {
namespace {
[[noreturn]] void setupFailed(const char* what, int error)
{
    std::fprintf(stderr, "PThreadMutex: %s failed: %s\n", what, std::strerror(error));
    std::abort();
}
} // namespace

PThreadMutex::PThreadMutex(PThreadMutexType type)
{
    std::memset(&mutex_, 0, sizeof mutex_);
    pthread_mutexattr_t attributes;
    if (int error = pthread_mutexattr_init(&attributes)) {
        setupFailed("pthread_mutexattr_init", error);
    }
    int kind = type == PThreadMutexType::recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL;
    if (int error = pthread_mutexattr_settype(&attributes, kind)) {
        setupFailed("pthread_mutexattr_settype", error);
    }
    if (int error = pthread_mutex_init(&mutex_, &attributes)) {
        setupFailed("pthread_mutex_init", error);
    }
    pthread_mutexattr_destroy(&attributes);
}

PThreadMutex::~PThreadMutex()
{
    pthread_mutex_destroy(&mutex_);
}

void PThreadMutex::lock()
{
    pthread_mutex_lock(&mutex_);
}

bool PThreadMutex::tryLock()
{
    return pthread_mutex_trylock(&mutex_) == 0;
}

void PThreadMutex::unlock()
{
    pthread_mutex_unlock(&mutex_);
}

} // namespace foundation
