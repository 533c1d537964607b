#include "content/builder/PackageRemoteForm.h"

#include <algorithm>

#include "content/builder/PackageContentFetching.h"
#include "content/builder/RecordRemoteForms.h"
#include "content/model/QuelmProject.h"
#include "content/package/AttractLoop.h"
#include "content/package/LocalPersistentPackageData.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "foundation/logging/Log.h"

namespace vitrane::core {

using foundation::logging::Log;

namespace {
constexpr std::int64_t newestPackageFormat = 7;
} // namespace

std::optional<std::string> encodeRemoteForm(Package& package, std::int64_t userID)
{
    Log::info("Encoding data for package " + package.identifierString());
    PackageRemoteEncodedData form;
    for (const auto& page : package.pages())
        form.pages.push_back(page->identifier());
    const auto& packageSettings = *package.settings();
    for (const auto& country : packageSettings.countries())
        form.countries.push_back(country.countryCode2L);
    auto internal = remote::propertiesText(package.properties());
    if (!internal)
        return std::nullopt;
    form.internalProperties = std::move(*internal);
    // Prices are asked for only once the package goes to review.
    if (package.status() == Package::Status::review || package.status() == Package::Status::approved)
        form.priceProductCodes = productFamilyCodesInUse(package);
    for (const auto& [deviceType, attractLoop] : packageSettings.attractLoopsMap())
        form.deviceTypes[deviceType.code] = attractLoop.value;
    form.identifier = package.manifest.identifier;
    form.type = std::string(Package::typeIdentifier);
    form.status = std::string(rawValue(package.status()));
    form.name = packageSettings.packageName();
    form.description = packageSettings.description();
    form.packageType = packageSettings.packageType();
    const auto& project = packageSettings.quelmProject();
    form.quelmDsGroup = project ? project->dsGroup().id : 0;
    form.frameworkVersion = package.manifest.packageVersion;
    form.dsId = userID;
    form.targetFamilyDevices = packageSettings.productFamilies();
    form.targetSubFamilyDevices = packageSettings.productSubFamilies();
    form.version = package.contentVersion;
    form.originalPackageId = package.duplicateOfPackage;
    form = filterTargetDeviceData(std::move(form));
    auto text = foundation::coding::encode(form, remote::encoding);
    if (text.isFailure())
        return std::nullopt;
    return std::move(text.value());
}

std::optional<foundation::AnyError> updateFromRemoteForm(Package& package, std::string_view data)
{
    Log::info("Updating package " + package.identifierString() + " from remote data.");
    auto decoded = foundation::coding::decode<PackageRemoteDecodedData>(data, remote::decoding);
    if (decoded.isFailure())
        return PackageError::cantDecodeServerData();
    const auto& form = decoded.value();
    if (form.frameworkVersion > newestPackageFormat)
        return PackageError::unsupportedVersion();
    // Everything is checked before anything is taken, so a form that fails changes nothing.
    auto internal = remote::internalObject(form.internalProperties);
    if (form.identifier != package.manifest.identifier || form.type != Package::typeIdentifier)
        return PackageError::inconsistentData();

    if (internal) {
        auto applied = package.readProperties(*form.internalProperties);
        if (applied.isFailure())
            return applied.error();
        package.setProperties(std::move(*internal));
    }
    package.isNewerFormatThanServer = form.frameworkVersion < package.manifest.packageVersion;
    package.contentVersion = form.version;
    auto identifiers = remote::identifiers(form.pages);
    std::sort(identifiers.begin(), identifiers.end(),
        [](const foundation::UUID& a, const foundation::UUID& b) { return a.uuidString() > b.uuidString(); });
    package.pageIdentifiers = std::move(identifiers);
    package.assignStatus(packageStatusFromRawValue(form.status).value_or(Package::Status::draft));
    package.settings()->setCreated(remote::serverDate(form.creationDate));
    package.settings()->setModified(remote::serverDate(form.lastModifiedDate));
    package.settings()->setPackageName(form.name);
    package.readLocalSettings();
    Log::info("Updated package " + package.identifierString() + " from remote data.");
    return std::nullopt;
}

std::optional<foundation::AnyError> updateFromSaveResponse(Package& package, std::string_view data)
{
    auto answer = foundation::coding::decode<ServerSaveResponse>(data, remote::decoding);
    if (answer.isFailure())
        return PackageError::cantDecodeServerData();
    package.contentVersion = answer.value().version;
    return std::nullopt;
}

} // namespace vitrane::core
