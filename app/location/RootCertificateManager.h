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
// certificate, read from the resources folder, must be trusted alone under the basic X.509 policy.
class RootCertificateManager {
public:
    using CheckResult = foundation::Result<std::monostate, CertificateError>;

    // The application's resources folder and the system's trust store unless others are given.
    explicit RootCertificateManager(std::optional<std::filesystem::path> resourcesFolder = std::nullopt,
        std::shared_ptr<const foundation::featureflags::TrustEvaluator> evaluator = nullptr);

    // Evaluates both roots at once on the global queue; the completion runs once, on the main
    // queue, with the roots that are missing.
    void checkRootCertificates(std::function<void(CheckResult)> completion) const;
    // One root, evaluated on the global queue, answered there. A certificate that cannot be
    // found, read or made into a trust object is not trusted.
    void evaluateTrust(RootCertificate certificate, std::function<void(bool)> completion) const;

private:
    std::optional<std::filesystem::path> resourcesFolder_;
    std::shared_ptr<const foundation::featureflags::TrustEvaluator> evaluator_;
};

} // namespace vitrane::app
