#include "foundation/featureflags/FeatureFlagService.h"

#include <vector>

#include "foundation/coding/Coding.h"
#include "platform/defaults/UserDefaults.h"

namespace foundation::featureflags {

FeatureFlagService::FeatureFlagService(std::shared_ptr<platform::UserDefaults> defaults)
    : defaults_(std::move(defaults))
{
}

void FeatureFlagService::setFlag(const FeatureFlag& flag, bool enabled, const std::function<void(bool)>& completion)
{
    if (enabled)
        defaults_->set(key(flag.identifier), platform::DefaultsValue(true));
    else
        defaults_->removeObject(key(flag.identifier));
    if (completion)
        completion(true);
}

bool FeatureFlagService::isEnabled(const FeatureFlag& flag) const
{
    return isEnabled(flag.identifier);
}

FeatureFlagData FeatureFlagService::loadFeatureFlags(const std::optional<std::string_view>& json)
{
    if (!json)
        return {};
    auto decoded = coding::decode<FeatureFlagData>(*json);
    if (decoded.isFailure())
        return {}; // a catalogue that does not decode is no catalogue; the overrides stay
    removeObsoleteOverrides(decoded.value());
    return std::move(decoded).value();
}

void FeatureFlagService::removeObsoleteOverrides(const FeatureFlagData& catalogue)
{
    for (const auto& section : catalogue.sections) {
        for (const auto& flag : section.features) {
            if (flag.availability.obsolete)
                defaults_->removeObject(key(flag.identifier));
        }
    }
}

void FeatureFlagService::resetAllOverrides()
{
    std::vector<std::string> overrides;
    for (const auto& [name, value] : defaults_->dictionaryRepresentation()) {
        if (std::string_view(name).starts_with(featureFlagPrefix_))
            overrides.push_back(name);
    }
    for (const auto& name : overrides)
        defaults_->removeObject(name);
}

bool FeatureFlagService::isEnabled(std::string_view identifier) const
{
    return defaults_->boolForKey(key(identifier));
}

} // namespace foundation::featureflags
