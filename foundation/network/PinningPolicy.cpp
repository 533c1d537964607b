#include "foundation/network/PinningPolicy.h"

#include <algorithm>
#include <set>

#include "foundation/certificates/TLSCertificate.h"
#include "foundation/network/ServerTrust.h"
#include "foundation/network/TolvarNetworkError.h"
#include "foundation/network/detail/FileContents.h"

namespace foundation::network {

namespace {

std::set<std::string> subjectValues(const std::vector<Data>& certificates, SubjectOID oid)
{
    std::set<std::string> values;
    for (const auto& bytes : certificates) {
        auto certificate = TLSCertificate::fromData(bytes);
        if (certificate.isFailure())
            continue;
        if (auto value = certificate.value().subjectValue(oid))
            values.insert(std::move(*value));
    }
    return values;
}

bool anyShared(const std::vector<Data>& server, const std::vector<Data>& pinned)
{
    return std::any_of(server.begin(), server.end(),
        [&](const Data& item) { return std::find(pinned.begin(), pinned.end(), item) != pinned.end(); });
}

} // namespace

std::vector<std::filesystem::path> DirectoryBundle::paths(
    const std::optional<std::string>& type, const std::optional<std::string>& directory) const
{
    std::string suffix = type.value_or("");
    if (!suffix.empty() && suffix.front() != '.')
        suffix.insert(suffix.begin(), '.');
    const auto folder = directory ? root_ / *directory : root_;
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        if (it->is_regular_file(error) && name.size() > suffix.size() && name.ends_with(suffix))
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<Data> PinningPolicy::pinnedCertificates() const
{
    std::vector<std::filesystem::path> paths;
    if (bundle) {
        for (const char* type : {".cer", ".CER", ".der", ".DER"}) {
            for (auto& path : bundle->paths(std::string(type), std::nullopt))
                paths.push_back(std::move(path));
        }
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<Data> certificates;
    for (const auto& path : paths) {
        if (auto bytes = detail::fileContents(path))
            certificates.push_back(std::move(*bytes));
    }
    return certificates;
}

Result<bool, AnyError> PinningPolicy::evaluate(ServerTrust& trust, const std::string& host) const
{
    using Outcome = Result<bool, AnyError>;
    if (!trust.setHostPolicy(host))
        return Outcome::failure(TolvarNetworkError::policyValidationFailed());
    const auto pinned = pinnedCertificates();
    if (type.kind() == PinningType::Kind::certificate)
        trust.setAnchorCertificatesOnly(pinned);
    if (auto failure = trust.evaluate())
        return Outcome::failure(ServerTrustFailure{std::move(*failure)});

    const auto chain = trust.certificateChain();
    bool matches = false;
    switch (type.kind()) {
    case PinningType::Kind::publicKey:
        matches = anyShared(ServerTrust::publicKeys(chain), ServerTrust::publicKeys(pinned));
        break;
    case PinningType::Kind::certificate:
        matches = anyShared(chain, pinned);
        break;
    case PinningType::Kind::certificateTag: {
        const auto serverValues = subjectValues(chain, *type.subjectOID());
        const auto pinnedValues = subjectValues(pinned, *type.subjectOID());
        matches = std::any_of(serverValues.begin(), serverValues.end(),
            [&](const std::string& value) { return pinnedValues.contains(value); });
        break;
    }
    }
    if (!matches)
        return Outcome::failure(TolvarNetworkError::pinningFailed());
    return Outcome::success(true);
}

} // namespace foundation::network
