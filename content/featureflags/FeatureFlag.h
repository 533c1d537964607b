#pragma once

#include <string>
#include <vector>

#include "foundation/featureflags/FeatureFlag.h"

// The content library's own feature-flag catalogue records: the feature-flag library's fields,
// keys and coding, with a fixed group test in place of the list of active configuration profiles.
namespace vitrane::core {

// A flag's groups pass when any of them is "qa" or "developers" (exactly).
struct CoreFeatureFlagGroups {
    static bool matches(const std::vector<std::string>& groups);
};

using FeatureFlagOwner = foundation::featureflags::FeatureFlagOwner;
using FeatureFlagAvailability = foundation::featureflags::FeatureFlagAvailability;
using FeatureFlag = foundation::featureflags::BasicFeatureFlag<CoreFeatureFlagGroups>;
using FeatureFlagSection = foundation::featureflags::BasicFeatureFlagSection<CoreFeatureFlagGroups>;
using FeatureFlagData = foundation::featureflags::BasicFeatureFlagData<CoreFeatureFlagGroups>;

} // namespace vitrane::core

extern template class foundation::featureflags::BasicFeatureFlag<vitrane::core::CoreFeatureFlagGroups>;
extern template class foundation::featureflags::BasicFeatureFlagSection<vitrane::core::CoreFeatureFlagGroups>;
extern template struct foundation::featureflags::BasicFeatureFlagData<vitrane::core::CoreFeatureFlagGroups>;
