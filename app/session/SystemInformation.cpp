#include "app/session/SystemInformation.h"

#include <sys/utsname.h>

#include <mutex>

#include "app/ports/LifecycleContext.h"
#include "app/session/Session.h"
#include "foundation/device/Device.h"
#include "platform/defaults/UserDefaults.h"

namespace vitrane::app {

namespace {

struct ApplicationLifecycle {
    std::mutex mutex;
    std::weak_ptr<LifecycleContext> lifecycle;
};

ApplicationLifecycle& applicationLifecycle()
{
    static ApplicationLifecycle shared;
    return shared;
}

} // namespace

const std::shared_ptr<SystemInformation>& SystemInformation::shared()
{
    static const auto instance = std::make_shared<SystemInformation>(
        [] {
            auto& state = applicationLifecycle();
            const std::lock_guard lock(state.mutex);
            return state.lifecycle.lock();
        },
        currentSystemVersion());
    return instance;
}

void SystemInformation::setApplicationLifecycle(const std::shared_ptr<LifecycleContext>& lifecycle)
{
    auto& state = applicationLifecycle();
    const std::lock_guard lock(state.mutex);
    state.lifecycle = lifecycle;
}

SystemInformation::SystemInformation(LifecycleSource lifecycle, std::string systemVersion)
    : lifecycle_(std::move(lifecycle))
    , systemVersion_(std::move(systemVersion))
{
}

std::string SystemInformation::currentSystemVersion()
{
    struct utsname system { };
    const std::string kernel = ::uname(&system) == 0 ? system.release : "";
    return "Version " + foundation::Device::operatingSystemVersion() + " (Build " + kernel + ")";
}

std::optional<std::string> SystemInformation::storeNumber() const
{
    const auto root = lifecycle();
    if (!root || !root->session())
        return std::nullopt;
    return root->session()->storeNumber();
}

} // namespace vitrane::app
