#include "content/components/LocalPersistentComponentData.h"

#include "content/components/Component.h"
#include "content/model/QuelmProject.h"
#include "content/records/LocalRecordDataDefinitions.h"

namespace vitrane::core {

template struct LegacyLocalRecordData<ComponentRecordKind>;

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
    auto record = madeLocalRecord<ComponentRecordKind, LocalPersistentComponentData>(
        std::move(settings), std::move(status), std::move(componentIdentifiers), contentVersion);
    record.containingPages = std::move(containingPages);
    record.duplicateOfComponent = duplicateOfComponent;
    return record;
}

bool LocalPersistentComponentData::operator==(const LocalPersistentComponentData& other) const
{
    return sameSettingsValues(*settings, *other.settings) && sameLocalRecordFields(*this, other)
        && containingPages == other.containingPages && duplicateOfComponent == other.duplicateOfComponent;
}

const foundation::coding::RecordCoding<LocalPersistentComponentData>& LocalPersistentComponentData::coding()
{
    using namespace foundation::coding;
    using R = LocalPersistentComponentData;
    static const RecordCoding<R> table
        = localRecordCoding<R>(lenient("productFamilies", &R::productFamilies),
            required("contentVersion", &R::contentVersion), lenient("containingPages", &R::containingPages).sparse(),
            lenient("duplicateOfComponent", &R::duplicateOfComponent).sparse())
              .afterDecoding([](R& record, ObjectReader&) { fillFromSettings<ComponentRecordKind>(record); });
    return table;
}

} // namespace vitrane::core
