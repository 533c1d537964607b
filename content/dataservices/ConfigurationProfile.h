#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/coding/RawValues.h"
#include "foundation/future/Future.h"

namespace foundation::featureflags {
class TrustEvaluator;
}

namespace vitrane::core {

// The internal configuration profiles the application recognises on a computer. A profile counts
// as installed when the certificate it puts on the computer is trusted there.
enum class ConfigurationProfile { profile_QA, profile_QA_Offshore, profile_Developer, profile_Quelm };

constexpr auto rawValues(ConfigurationProfile)
{
    return foundation::rawValueTable<ConfigurationProfile>(
        {{ConfigurationProfile::profile_QA, "qa"}, {ConfigurationProfile::profile_QA_Offshore, "qa_offshore"},
            {ConfigurationProfile::profile_Developer, "developers"}, {ConfigurationProfile::profile_Quelm, "quelm"}});
}

// "Vitrane - QA", "Vitrane - QA Offshore", "Vitrane - Developer", "Vitrane - Quelm": also the name of
// the profile's certificate resource ("<name>.cer") in the core's resource folder.
std::string_view profileName(ConfigurationProfile profile);
// The certificate checker's name for it: the profile name.
inline std::string_view certificateName(ConfigurationProfile profile)
{
    return profileName(profile);
}

// The folders a profile's certificate ("<certificate name>.cer") is looked for in, first to last:
// the deployment's profiles folder (foundation::deploymentProfilesFolder()), then the core's
// resource folder when it is installed.
std::vector<std::filesystem::path> profileCertificateFolders();

// The installed profiles in table order, checked one after another on the calling thread (the
// future is complete on return): a profile is installed when its certificate, the first one found
// in the folders, is trusted by the evaluator. The program passes nothing: the folders above, and
// the system's trust store with the deployment's roots (foundation::deploymentRootsFolder()) as
// anchors beside it.
foundation::Future<std::vector<ConfigurationProfile>> installedConfigurationProfiles(
    std::shared_ptr<const foundation::featureflags::TrustEvaluator> evaluator = nullptr,
    std::vector<std::filesystem::path> folders = {});

} // namespace vitrane::core

// Hashed by raw value.
template <> struct std::hash<vitrane::core::ConfigurationProfile> {
    std::size_t operator()(vitrane::core::ConfigurationProfile profile) const
    {
        return std::hash<std::string_view>()(foundation::rawValue(profile));
    }
};
