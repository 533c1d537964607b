#include "content/dataservices/ConfigurationProfile.h"

#include "content/backend/QVXHeader.h"
#include "foundation/featureflags/CertificateManager.h"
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

foundation::Future<std::vector<ConfigurationProfile>> installedConfigurationProfiles(
    std::shared_ptr<const foundation::featureflags::TrustEvaluator> evaluator, const std::filesystem::path& resources)
{
    if (!evaluator)
        evaluator = foundation::featureflags::OpenSSLTrustEvaluator::system();
    auto bundle
        = std::make_shared<foundation::network::DirectoryBundle>(resources.empty() ? coreResourceBundle() : resources);
    return foundation::featureflags::CertificateManager<ConfigurationProfile>(std::move(evaluator))
        .installedProfiles(bundle);
}

} // namespace vitrane::core
