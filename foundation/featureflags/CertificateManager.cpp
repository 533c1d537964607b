#include "foundation/featureflags/CertificateManager.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "foundation/network/PinningPolicy.h"

namespace foundation::featureflags {

namespace {

std::optional<std::filesystem::path> resourcePath(const network::BundleProtocol& bundle, std::string_view name)
{
    const auto fileName = std::string(name) + ".cer";
    for (auto& path : bundle.paths(std::string("cer"), std::nullopt)) {
        if (path.filename() == fileName)
            return std::move(path);
    }
    return std::nullopt;
}

std::optional<Data> readWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    Data bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

std::shared_ptr<const CertificateTrust> certificateTrust(
    const network::BundleProtocol& bundle, std::string_view certificateName, const TrustEvaluator& evaluator)
{
    const auto path = resourcePath(bundle, certificateName);
    if (!path)
        return nullptr;
    const auto bytes = readWholeFile(*path);
    if (!bytes)
        return nullptr;
    return evaluator.makeTrust(*bytes);
}

} // namespace foundation::featureflags
