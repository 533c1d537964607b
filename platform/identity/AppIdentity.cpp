#include "platform/identity/AppIdentity.h"

#include <mutex>

namespace platform {
namespace {

std::mutex& identityMutex()
{
    static std::mutex mutex;
    return mutex;
}

AppIdentity& storedIdentity()
{
    static AppIdentity identity;
    return identity;
}

} // namespace

AppIdentity AppIdentity::current()
{
    std::lock_guard lock(identityMutex());
    return storedIdentity();
}

void AppIdentity::setCurrent(AppIdentity identity)
{
    std::lock_guard lock(identityMutex());
    storedIdentity() = std::move(identity);
}

ScopedAppIdentity::ScopedAppIdentity(AppIdentity identity)
    : previous_(AppIdentity::current())
{
    AppIdentity::setCurrent(std::move(identity));
}

ScopedAppIdentity::~ScopedAppIdentity()
{
    AppIdentity::setCurrent(std::move(previous_));
}

} // namespace platform
