#include "content/featureflags/FeatureFlag.h"

#include <algorithm>

#include "foundation/featureflags/FeatureFlagCoding.h"

namespace vitrane::core {

bool CoreFeatureFlagGroups::matches(const std::vector<std::string>& groups)
{
    return std::any_of(
        groups.begin(), groups.end(), [](const std::string& group) { return group == "qa" || group == "developers"; });
}

} // namespace vitrane::core

template class foundation::featureflags::BasicFeatureFlag<vitrane::core::CoreFeatureFlagGroups>;
template class foundation::featureflags::BasicFeatureFlagSection<vitrane::core::CoreFeatureFlagGroups>;
template struct foundation::featureflags::BasicFeatureFlagData<vitrane::core::CoreFeatureFlagGroups>;
