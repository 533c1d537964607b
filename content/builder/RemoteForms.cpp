#include <algorithm>

#include "content/builder/RemoteForms.h"

#include "content/backend/Country.h"
#include "content/dataservices/SystemDataService.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/Log.h"

namespace vitrane::core {

using foundation::logging::Log;

const foundation::coding::RecordCoding<RecordRemoteEncodedData>& RecordRemoteEncodedData::coding()
{
    using namespace foundation::coding;
    using R = RecordRemoteEncodedData;
    static const RecordCoding<R> table(required("identifier", &R::identifier), required("type", &R::type),
        required("status", &R::status), required("name", &R::name), required("dsId", &R::dsId),
        required("quelmDsGroup", &R::quelmDsGroup), required("frameworkVersion", &R::frameworkVersion),
        required("internalProperties", &R::internalProperties), required("viewLayout", &R::viewLayout),
        required("components", &R::components), required("version", &R::version));
    return table;
}

const foundation::coding::RecordCoding<ComponentRemoteDecodedData>& ComponentRemoteDecodedData::coding()
{
    using namespace foundation::coding;
    using R = ComponentRemoteDecodedData;
    static const RecordCoding<R> table(required("identifier", &R::identifier), required("type", &R::type),
        required("status", &R::status), required("name", &R::name), required("quelmDsGroup", &R::quelmDsGroup),
        required("frameworkVersion", &R::frameworkVersion), optional("internalProperties", &R::internalProperties),
        optional("viewLayout", &R::viewLayout), required("components", &R::components),
        optional("createdByDsId", &R::createdByDsId), required("creationDate", &R::creationDate),
        required("lastModifiedByDsId", &R::lastModifiedByDsId), required("lastModifiedDate", &R::lastModifiedDate),
        required("version", &R::version), optional("relatedPages", &R::relatedPages),
        optional("relatedComponents", &R::relatedComponents), optional("repository", &R::repository));
    return table;
}

const foundation::coding::RecordCoding<PageRemoteDecodedData>& PageRemoteDecodedData::coding()
{
    using namespace foundation::coding;
    using R = PageRemoteDecodedData;
    static const RecordCoding<R> table(required("identifier", &R::identifier), required("type", &R::type),
        required("status", &R::status), required("name", &R::name), required("quelmDsGroup", &R::quelmDsGroup),
        required("frameworkVersion", &R::frameworkVersion), optional("internalProperties", &R::internalProperties),
        optional("viewLayout", &R::viewLayout), required("components", &R::components),
        optional("createdByDsId", &R::createdByDsId), required("creationDate", &R::creationDate),
        required("lastModifiedByDsId", &R::lastModifiedByDsId), required("lastModifiedDate", &R::lastModifiedDate),
        required("version", &R::version), optional("relatedPackages", &R::relatedPackages),
        optional("repository", &R::repository));
    return table;
}

const foundation::coding::RecordCoding<ServerSaveResponse>& ServerSaveResponse::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ServerSaveResponse> table(
        required("version", &ServerSaveResponse::version), optional("repository", &ServerSaveResponse::repository));
    return table;
}

const foundation::coding::RecordCoding<PackageRemoteEncodedData>& PackageRemoteEncodedData::coding()
{
    using namespace foundation::coding;
    using R = PackageRemoteEncodedData;
    static const RecordCoding<R> table(required("identifier", &R::identifier), required("type", &R::type),
        required("status", &R::status), required("name", &R::name), required("description", &R::description),
        required("packageType", &R::packageType), required("quelmDsGroup", &R::quelmDsGroup),
        required("frameworkVersion", &R::frameworkVersion), required("internalProperties", &R::internalProperties),
        required("dsId", &R::dsId), required("pages", &R::pages), required("countries", &R::countries),
        required("deviceTypes", &R::deviceTypes), required("targetFamilyDevices", &R::targetFamilyDevices),
        required("targetSubFamilyDevices", &R::targetSubFamilyDevices),
        required("priceProductCodes", &R::priceProductCodes), required("version", &R::version),
        optional("originalPackageId", &R::originalPackageId));
    return table;
}

const foundation::coding::RecordCoding<PackageRemoteDecodedData>& PackageRemoteDecodedData::coding()
{
    using namespace foundation::coding;
    using R = PackageRemoteDecodedData;
    static const RecordCoding<R> table(required("description", &R::description),
        required("creationDate", &R::creationDate), required("frameworkVersion", &R::frameworkVersion),
        required("pages", &R::pages), required("countries", &R::countries), optional("packageType", &R::packageType),
        required("targetSubFamilyDevices", &R::targetSubFamilyDevices), optional("createdByDsId", &R::createdByDsId),
        required("lastModifiedByDsId", &R::lastModifiedByDsId), required("type", &R::type),
        required("quelmDsGroup", &R::quelmDsGroup), required("identifier", &R::identifier),
        required("lastModifiedDate", &R::lastModifiedDate), required("status", &R::status), required("name", &R::name),
        optional("internalProperties", &R::internalProperties),
        required("targetFamilyDevices", &R::targetFamilyDevices), required("version", &R::version),
        optional("repository", &R::repository));
    return table;
}

namespace {

std::string describe(const DeviceType& type)
{
    return "DeviceType(code: " + type.code + ", name: " + type.name + ")";
}

std::string describe(const std::vector<DeviceType>& types)
{
    std::string text = "[";
    for (std::size_t i = 0; i < types.size(); ++i)
        text += (i ? ", " : "") + describe(types[i]);
    return text + "]";
}

} // namespace

PackageRemoteEncodedData filterTargetDeviceData(PackageRemoteEncodedData data)
{
    Log::debug("Filter package device settings:");
    Log::debug("Package settings targetFamilyDevices: " + describe(data.targetFamilyDevices));
    Log::debug("Package settings targetSubFamilyDevices: " + describe(data.targetSubFamilyDevices));
    for (const auto& subFamily : data.targetSubFamilyDevices) {
        Log::debug("Checking deviceType: " + describe(subFamily));
        // Read afresh for each sub-family: the catalogue may be loaded or replaced meanwhile.
        const auto catalogue = SystemDataService::shared()->productFamilies().get();
        const auto entry = catalogue.find(Country::unitedStates());
        if (entry == catalogue.end())
            continue;
        const ProductFamily* family = nullptr;
        for (const auto& candidate : entry->second) {
            for (const auto& subclass : candidate.subclasses)
                if (subclass.code == subFamily.code) {
                    family = &candidate;
                    break;
                }
            if (family)
                break;
        }
        if (!family)
            continue;
        Log::debug("Found familyForSubFamilyDevice: " + describe(DeviceType{family->code, family->name}));
        auto& families = data.targetFamilyDevices;
        const auto target = std::find_if(
            families.begin(), families.end(), [&](const DeviceType& type) { return type.code == family->code; });
        if (target == families.end())
            continue;
        Log::debug("Found familyToBeRemoved: " + describe(*target));
        families.erase(target);
    }
    Log::debug("Filtered targetFamilyDevices: " + describe(data.targetFamilyDevices));
    Log::debug("Filtered targetSubFamilyDevices: " + describe(data.targetSubFamilyDevices));
    return data;
}

} // namespace vitrane::core
