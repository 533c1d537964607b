#include "content/dataservices/ConfigurationProfile.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "content/backend/QVXHeader.h"
#include "foundation/core/ResourceFolders.h"
#include "foundation/featureflags/CertificateManager.h"
#include "foundation/logging/Log.h"
#include "foundation/network/PinningPolicy.h"

namespace vitrane::core {

static_assert(foundation::featureflags::ConfigurationProfileProtocol<ConfigurationProfile>);

std::string_view profileName(ConfigurationProfile profile)
{
    switch (profile) {
    case ConfigurationProfile::profile_QA:
        return "Vitrane - QA";
    case ConfigurationProfile::profile_QA_Offshore:
        return "Vitrane - QA Offshore";
    case ConfigurationProfile::profile_Developer:
        return "Vitrane - Developer";
    case ConfigurationProfile::profile_Quelm:
        return "Vitrane - Quelm";
    }
    return {};
}

namespace {

// The resources of several folders, those of an earlier folder first: the certificate manager takes
// the first file of the certificate's name, so a deployment's certificate wins over a shipped one.
class FolderSequence final : public foundation::network::BundleProtocol {
public:
    explicit FolderSequence(std::vector<std::filesystem::path> folders)
    {
        for (auto& folder : folders)
            bundles_.emplace_back(std::move(folder));
    }

    std::vector<std::filesystem::path> paths(
        const std::optional<std::string>& type, const std::optional<std::string>& directory) const override
    {
        std::vector<std::filesystem::path> found;
        for (const auto& bundle : bundles_) {
            auto paths = bundle.paths(type, directory);
            std::move(paths.begin(), paths.end(), std::back_inserter(found));
        }
        return found;
    }

private:
    std::vector<foundation::network::DirectoryBundle> bundles_;
};

} // namespace

std::vector<std::filesystem::path> profileCertificateFolders()
{
    std::vector<std::filesystem::path> folders{foundation::deploymentProfilesFolder()};
    // The core's folder is part of the installation; without it the deployment's folder still
    // answers.
    if (auto core = findInstalledCoreResourceBundle())
        folders.push_back(std::move(*core));
    else
        foundation::logging::Log::error("No core resource bundle: only the deployment's profile certificates count");
    return folders;
}

foundation::Future<std::vector<ConfigurationProfile>> installedConfigurationProfiles(
    std::shared_ptr<const foundation::featureflags::TrustEvaluator> evaluator, std::vector<std::filesystem::path> folders)
{
    if (!evaluator)
        evaluator = foundation::featureflags::OpenSSLTrustEvaluator::systemWithAnchors(foundation::deploymentRootsFolder());
    if (folders.empty())
        folders = profileCertificateFolders();
    auto bundle = std::make_shared<FolderSequence>(std::move(folders));
    return foundation::featureflags::CertificateManager<ConfigurationProfile>(std::move(evaluator))
        .installedProfiles(bundle);
}

} // namespace vitrane::core
