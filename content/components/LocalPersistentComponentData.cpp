#include "content/components/LocalPersistentComponentData.h"

#include "content/model/QuelmProject.h"
#include "content/records/LocalRecordData.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

namespace {

// Fills what the record left out from its settings, and sorts the nested identifiers as every
// written record has them, so what is read writes back the same.
template <typename Record> void fillFromSettings(Record& record)
{
    sortAscending(record.componentIdentifiers);
    if (!record.settings)
        record.settings = std::make_shared<ComponentSettings>();
    if (!record.quelmProject)
        record.quelmProject = record.settings->quelmProject();
    if (!record.quelmProduct)
        record.quelmProduct = record.settings->quelmProduct;
    if (!record.productFamilies)
        record.productFamilies = record.settings->productFamilies;
}

} // namespace

bool sameSettingsValues(const ComponentSettings& a, const ComponentSettings& b)
{
    return a.name() == b.name() && a.created == b.created && a.modified == b.modified && a.currentUser == b.currentUser
        && sameProjectValues(a.quelmProject(), b.quelmProject()) && a.quelmProduct == b.quelmProduct
        && a.productFamilies == b.productFamilies;
}

LocalPersistentComponentData LocalPersistentComponentData::make(std::shared_ptr<ComponentSettings> settings,
    std::string status, std::vector<foundation::UUID> componentIdentifiers, std::int64_t contentVersion,
    std::optional<std::vector<foundation::UUID>> containingPages, std::optional<foundation::UUID> duplicateOfComponent)
{
    LocalPersistentComponentData record;
    record.settings = std::move(settings);
    record.status = std::move(status);
    record.componentIdentifiers = std::move(componentIdentifiers);
    record.contentVersion = contentVersion;
    record.containingPages = std::move(containingPages);
    record.duplicateOfComponent = duplicateOfComponent;
    fillFromSettings(record);
    return record;
}

bool LocalPersistentComponentData::operator==(const LocalPersistentComponentData& other) const
{
    return sameSettingsValues(*settings, *other.settings) && status == other.status
        && componentIdentifiers == other.componentIdentifiers && sameProjectValues(quelmProject, other.quelmProject)
        && quelmProduct == other.quelmProduct && productFamilies == other.productFamilies
        && contentVersion == other.contentVersion && containingPages == other.containingPages
        && duplicateOfComponent == other.duplicateOfComponent;
}

const foundation::coding::RecordCoding<LocalPersistentComponentData>& LocalPersistentComponentData::coding()
{
    using namespace foundation::coding;
    using R = LocalPersistentComponentData;
    static const RecordCoding<R> table
        = RecordCoding<R>(required("settings", &R::settings), required("status", &R::status),
            required("componentIdentifiers", &R::componentIdentifiers), lenient("quelmProject", &R::quelmProject),
            lenient("quelmProduct", &R::quelmProduct), lenient("productFamilies", &R::productFamilies),
            required("contentVersion", &R::contentVersion), lenient("containingPages", &R::containingPages).sparse(),
            lenient("duplicateOfComponent", &R::duplicateOfComponent).sparse())
              .afterDecoding([](R& record, ObjectReader&) { fillFromSettings(record); });
    return table;
}

const foundation::coding::RecordCoding<LocalPersistentComponentData_v3>& LocalPersistentComponentData_v3::coding()
{
    using namespace foundation::coding;
    using R = LocalPersistentComponentData_v3;
    static const RecordCoding<R> table = RecordCoding<R>(required("settings", &R::settings),
        required("status", &R::status), required("componentIdentifiers", &R::componentIdentifiers),
        required<Base64>("viewData", &R::viewData), lenient("quelmProject", &R::quelmProject),
        lenient("quelmProduct", &R::quelmProduct), lenient("productFamilies", &R::productFamilies))
                                             .afterDecoding([](R& record, ObjectReader&) { fillFromSettings(record); });
    return table;
}

} // namespace vitrane::core
