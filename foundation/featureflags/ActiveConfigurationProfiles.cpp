#include "foundation/featureflags/ActiveConfigurationProfiles.h"

#include <mutex>

namespace foundation::featureflags {

namespace {

struct Storage {
    std::mutex lock;
    std::vector<AnyConfigurationProfile> profiles;
};

Storage& storage()
{
    static Storage shared; // made once, thread-safely
    return shared;
}

} // namespace

std::vector<AnyConfigurationProfile> ActiveConfigurationProfiles::get()
{
    auto& shared = storage();
    std::lock_guard guard(shared.lock);
    return shared.profiles;
}

void ActiveConfigurationProfiles::set(std::vector<AnyConfigurationProfile> profiles)
{
    auto& shared = storage();
    std::lock_guard guard(shared.lock);
    shared.profiles = std::move(profiles);
}

void ActiveConfigurationProfiles::modify(const std::function<void(std::vector<AnyConfigurationProfile>&)>& change)
{
    auto& shared = storage();
    std::lock_guard guard(shared.lock);
    change(shared.profiles);
}

void ActiveConfigurationProfiles::read(const std::function<void(const std::vector<AnyConfigurationProfile>&)>& reader)
{
    auto& shared = storage();
    std::lock_guard guard(shared.lock);
    reader(shared.profiles);
}

} // namespace foundation::featureflags
