#include "content/pages/LocalPersistentPageData.h"

#include "content/model/QuelmProject.h"
#include "content/records/LocalRecordData.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

namespace {

// Fills what the record left out from its settings, and sorts the component identifiers as every
// written record has them, so what is read writes back the same.
template <typename Record> void fillFromSettings(Record& record)
{
    sortDescending(record.componentIdentifiers);
    if (!record.settings)
        record.settings = std::make_shared<PageSettings>();
    if (!record.quelmProject)
        record.quelmProject = record.settings->quelmProject();
    if (!record.quelmProduct)
        record.quelmProduct = record.settings->quelmProduct();
    if (!record.productFamilies)
        record.productFamilies = record.settings->productFamilies();
}

} // namespace

LocalPersistentPageData LocalPersistentPageData::make(std::shared_ptr<PageSettings> settings, std::string status,
    std::vector<foundation::UUID> componentIdentifiers, std::int64_t contentVersion,
    std::optional<std::vector<foundation::UUID>> containingPackages, std::optional<foundation::UUID> duplicateOfPage)
{
    LocalPersistentPageData record;
    record.settings = std::move(settings);
    record.status = std::move(status);
    record.componentIdentifiers = std::move(componentIdentifiers);
    record.contentVersion = contentVersion;
    record.containingPackages = std::move(containingPackages);
    record.duplicateOfPage = duplicateOfPage;
    fillFromSettings(record);
    return record;
}

bool LocalPersistentPageData::operator==(const LocalPersistentPageData& other) const
{
    return settings->sameValues(*other.settings) && status == other.status
        && componentIdentifiers == other.componentIdentifiers && sameProjectValues(quelmProject, other.quelmProject)
        && quelmProduct == other.quelmProduct && contentVersion == other.contentVersion
        && containingPackages == other.containingPackages && productFamilies == other.productFamilies
        && duplicateOfPage == other.duplicateOfPage;
}

const foundation::coding::RecordCoding<LocalPersistentPageData>& LocalPersistentPageData::coding()
{
    using namespace foundation::coding;
    using R = LocalPersistentPageData;
    static const RecordCoding<R> table = RecordCoding<R>(required("settings", &R::settings),
        required("status", &R::status), required("componentIdentifiers", &R::componentIdentifiers),
        lenient("quelmProject", &R::quelmProject), lenient("quelmProduct", &R::quelmProduct),
        required("contentVersion", &R::contentVersion), lenient("containingPackages", &R::containingPackages).sparse(),
        lenient("productFamilies", &R::productFamilies), lenient("duplicateOfPage", &R::duplicateOfPage).sparse())
                                             .afterDecoding([](R& record, ObjectReader&) { fillFromSettings(record); });
    return table;
}

const foundation::coding::RecordCoding<LocalPersistentPageData_v3>& LocalPersistentPageData_v3::coding()
{
    using namespace foundation::coding;
    using R = LocalPersistentPageData_v3;
    static const RecordCoding<R> table = RecordCoding<R>(required("settings", &R::settings),
        required("status", &R::status), required("componentIdentifiers", &R::componentIdentifiers),
        required<Base64>("viewData", &R::viewData), lenient("quelmProject", &R::quelmProject),
        lenient("quelmProduct", &R::quelmProduct), lenient("productFamilies", &R::productFamilies))
                                             .afterDecoding([](R& record, ObjectReader&) { fillFromSettings(record); });
    return table;
}

} // namespace vitrane::core
