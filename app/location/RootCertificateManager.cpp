#include "app/location/RootCertificateManager.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "app/support/AppResources.h"
#include "foundation/featureflags/TrustEvaluator.h"
#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::app {

namespace {

std::optional<foundation::Data> readCertificate(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    foundation::Data bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

RootCertificateManager::RootCertificateManager(std::optional<std::filesystem::path> resourcesFolder,
    std::shared_ptr<const foundation::featureflags::TrustEvaluator> evaluator)
    : resourcesFolder_(resourcesFolder ? std::move(resourcesFolder) : appResourcesFolder())
    , evaluator_(evaluator ? std::move(evaluator) : foundation::featureflags::OpenSSLTrustEvaluator::system())
{
}

void RootCertificateManager::evaluateTrust(RootCertificate certificate, std::function<void(bool)> completion) const
{
    std::optional<std::filesystem::path> path;
    if (resourcesFolder_)
        path = *resourcesFolder_ / (std::string(rawValue(certificate)) + ".cer");
    platform::DispatchQueue::global().async(
        [path = std::move(path), evaluator = evaluator_, completion = std::move(completion)] {
            std::optional<foundation::Data> bytes;
            if (path)
                bytes = readCertificate(*path);
            const auto trust = bytes ? evaluator->makeTrust(*bytes) : nullptr;
            completion(trust && trust->evaluate());
        });
}

void RootCertificateManager::checkRootCertificates(std::function<void(CheckResult)> completion) const
{
    struct Tally {
        std::mutex mutex;
        std::vector<RootCertificate> missing;
    };
    auto tally = std::make_shared<Tally>();
    platform::DispatchGroup group;
    for (const auto certificate : allRootCertificates) {
        group.enter();
        evaluateTrust(certificate, [tally, group, certificate](bool trusted) {
            if (!trusted) {
                const std::lock_guard lock(tally->mutex);
                tally->missing.push_back(certificate);
            }
            group.leave();
        });
    }
    group.notify(platform::DispatchQueue::main(), [tally, completion = std::move(completion)] {
        std::vector<RootCertificate> missing;
        {
            const std::lock_guard lock(tally->mutex);
            missing = tally->missing;
        }
        if (missing.empty())
            completion(CheckResult::success({}));
        else
            completion(CheckResult::failure(CertificateError::notInstalled(std::move(missing))));
    });
}

} // namespace vitrane::app
