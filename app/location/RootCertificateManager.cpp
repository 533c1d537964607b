#include "app/location/RootCertificateManager.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include "app/support/AppResources.h"
#include "foundation/core/ResourceFolders.h"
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

// The DER form of the first certificate of a PEM file; none when it holds none.
std::optional<foundation::Data> derOfPEM(const foundation::Data& pem)
{
    const std::unique_ptr<BIO, decltype(&BIO_free)> input(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    if (!input)
        return std::nullopt;
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr), &X509_free);
    if (!certificate)
        return std::nullopt;
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate.get(), &der);
    if (length <= 0)
        return std::nullopt;
    foundation::Data bytes(der, der + length);
    OPENSSL_free(der);
    return bytes;
}

// The root as the deployment installed it, else as the resources ship it.
std::optional<foundation::Data> rootCertificateBytes(
    const std::optional<std::filesystem::path>& installed, const std::optional<std::filesystem::path>& shipped)
{
    if (installed) {
        if (const auto pem = readCertificate(*installed))
            return derOfPEM(*pem);
    }
    return shipped ? readCertificate(*shipped) : std::nullopt;
}

} // namespace

RootCertificateManager::RootCertificateManager()
    : RootCertificateManager(appResourcesFolder(),
        foundation::featureflags::OpenSSLTrustEvaluator::systemWithAnchors(foundation::deploymentRootsFolder()),
        foundation::deploymentRootsFolder())
{
}

RootCertificateManager::RootCertificateManager(std::optional<std::filesystem::path> resourcesFolder,
    std::shared_ptr<const foundation::featureflags::TrustEvaluator> evaluator,
    std::optional<std::filesystem::path> rootsFolder)
    : rootsFolder_(std::move(rootsFolder))
    , resourcesFolder_(std::move(resourcesFolder))
    , evaluator_(evaluator ? std::move(evaluator) : foundation::featureflags::OpenSSLTrustEvaluator::system())
{
}

void RootCertificateManager::evaluateTrust(RootCertificate certificate, std::function<void(bool)> completion) const
{
    const std::string name(rawValue(certificate));
    std::optional<std::filesystem::path> installed;
    std::optional<std::filesystem::path> shipped;
    if (rootsFolder_)
        installed = *rootsFolder_ / (name + ".pem");
    if (resourcesFolder_)
        shipped = *resourcesFolder_ / (name + ".cer");
    platform::DispatchQueue::global().async([installed = std::move(installed), shipped = std::move(shipped),
                                                evaluator = evaluator_, completion = std::move(completion)] {
        const auto bytes = rootCertificateBytes(installed, shipped);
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
