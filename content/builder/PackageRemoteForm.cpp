// The package's side of the builder server's forms.
#include <algorithm>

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

std::optional<std::string> Package::encode(std::int64_t userID)
{
    Log::info("Encoding data for package " + identifierString());
    RemoteEncodedData form;
    for (const auto& page : pages())
        form.pages.push_back(page->identifier());
    const auto& packageSettings = *settings();
    for (const auto& country : packageSettings.countries())
        form.countries.push_back(country.countryCode2L);
    auto internal = remote::propertiesText(properties());
    if (!internal)
        return std::nullopt;
    form.internalProperties = std::move(*internal);
    // Prices are asked for only once the package goes to review.
    if (status() == Status::review || status() == Status::approved)
        form.priceProductCodes = productFamilyCodesInUse();
    for (const auto& [deviceType, attractLoop] : packageSettings.attractLoopsMap())
        form.deviceTypes[deviceType.code] = attractLoop.value;
    form.identifier = manifest.identifier;
    form.type = std::string(typeIdentifier);
    form.status = std::string(rawValue(status()));
    form.name = packageSettings.packageName();
    form.description = packageSettings.description();
    form.packageType = packageSettings.packageType();
    const auto& project = packageSettings.quelmProject();
    form.quelmDsGroup = project ? project->dsGroup().id : 0;
    form.frameworkVersion = manifest.packageVersion;
    form.dsId = userID;
    form.targetFamilyDevices = packageSettings.productFamilies();
    form.targetSubFamilyDevices = packageSettings.productSubFamilies();
    form.version = contentVersion;
    form.originalPackageId = duplicateOfPackage;
    form = filterTargetDeviceData(std::move(form));
    auto text = foundation::coding::encode(form, remote::encoding);
    if (text.isFailure())
        return std::nullopt;
    return std::move(text.value());
}

Package::Failure Package::update(std::string_view data)
{
    Log::info("Updating package " + identifierString() + " from remote data.");
    auto decoded = foundation::coding::decode<RemoteDecodedData>(data, remote::decoding);
    if (decoded.isFailure())
        return PackageError::cantDecodeServerData();
    const auto& form = decoded.value();
    if (form.frameworkVersion > newestPackageFormat)
        return PackageError::unsupportedVersion();
    // Everything is checked before anything is taken, so a form that fails changes nothing.
    auto internal = remote::internalObject(form.internalProperties);
    if (form.identifier != manifest.identifier || form.type != typeIdentifier)
        return PackageError::inconsistentData();

    if (internal) {
        auto applied = readProperties(*form.internalProperties);
        if (applied.isFailure())
            return applied.error();
        setProperties(std::move(*internal));
    }
    isNewerFormatThanServer = form.frameworkVersion < manifest.packageVersion;
    contentVersion = form.version;
    auto identifiers = remote::identifiers(form.pages);
    std::sort(identifiers.begin(), identifiers.end(),
        [](const foundation::UUID& a, const foundation::UUID& b) { return a.uuidString() > b.uuidString(); });
    pageIdentifiers = std::move(identifiers);
    assignStatus(packageStatusFromRawValue(form.status).value_or(Status::draft));
    settings()->setCreated(remote::serverDate(form.creationDate));
    settings()->setModified(remote::serverDate(form.lastModifiedDate));
    settings()->setPackageName(form.name);
    readLocalSettings();
    Log::info("Updated package " + identifierString() + " from remote data.");
    return std::nullopt;
}

Package::Failure Package::updateFromSaveResponse(std::string_view data)
{
    auto answer = foundation::coding::decode<ServerSaveResponse>(data, remote::decoding);
    if (answer.isFailure())
        return PackageError::cantDecodeServerData();
    contentVersion = answer.value().version;
    return std::nullopt;
}

} // namespace vitrane::core
