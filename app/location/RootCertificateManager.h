#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "app/location/RootCertificate.h"
#include "foundation/core/Result.h"

namespace foundation::featureflags {
class TrustEvaluator;
}

namespace vitrane::app {

// Checks that the corporate roots are installed and trusted on this computer: each root's
// certificate must be trusted alone under the basic X.509 policy. A deployment installs them as
// "<raw value>.pem" in its roots folder (foundation::deploymentRootsFolder()), whose certificates
// the check trusts beside the system's store; a root not there is read as "<raw value>.cer" (DER)
// from the resources folder and must be in the system's store.
class RootCertificateManager {
public:
    using CheckResult = foundation::Result<std::monostate, CertificateError>;

    // The program's: the deployment's roots folder, the application's resources folder, and the
    // system's store with the deployment's roots.
    RootCertificateManager();
    // The given resources folder and evaluator (the system's store when none), and a roots folder
    // only when one is given.
    explicit RootCertificateManager(std::optional<std::filesystem::path> resourcesFolder,
        std::shared_ptr<const foundation::featureflags::TrustEvaluator> evaluator = nullptr,
        std::optional<std::filesystem::path> rootsFolder = std::nullopt);

    // Evaluates both roots at once on the global queue; the completion runs once, on the main
    // queue, with the roots that are missing.
    void checkRootCertificates(std::function<void(CheckResult)> completion) const;
    // One root, evaluated on the global queue, answered there. A certificate that cannot be
    // found, read or made into a trust object is not trusted.
    void evaluateTrust(RootCertificate certificate, std::function<void(bool)> completion) const;

private:
    std::optional<std::filesystem::path> rootsFolder_;
    std::optional<std::filesystem::path> resourcesFolder_;
    std::shared_ptr<const foundation::featureflags::TrustEvaluator> evaluator_;
};

} // namespace vitrane::app
