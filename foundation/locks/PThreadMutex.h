#pragma once

#include <pthread.h>

#include "foundation/locks/ScopedMutex.h"

namespace foundation {

// A POSIX mutex, normal or recursive, that stays at one address for its life.
class PThreadMutex final : public ScopedMutex<PThreadMutex> {
public:
    enum class PThreadMutexType { normal, recursive };
    using MutexPrimitive = pthread_mutex_t;

    explicit PThreadMutex(PThreadMutexType type = PThreadMutexType::normal);
    ~PThreadMutex();
    PThreadMutex(const PThreadMutex&) = delete;
    PThreadMutex& operator=(const PThreadMutex&) = delete;

    void lock();
    bool tryLock();
    void unlock();

    pthread_mutex_t& unsafeMutex() { return mutex_; }

private:
    pthread_mutex_t mutex_;
};

} // namespace foundation
