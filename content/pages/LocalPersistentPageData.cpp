#include "content/pages/LocalPersistentPageData.h"

#include "content/model/QuelmProject.h"
#include "content/pages/Page.h"
#include "content/records/LocalRecordDataDefinitions.h"

namespace vitrane::core {

template struct LegacyLocalRecordData<PageRecordKind>;

LocalPersistentPageData LocalPersistentPageData::make(std::shared_ptr<PageSettings> settings, std::string status,
    std::vector<foundation::UUID> componentIdentifiers, std::int64_t contentVersion,
    std::optional<std::vector<foundation::UUID>> containingPackages, std::optional<foundation::UUID> duplicateOfPage)
{
    auto record = madeLocalRecord<PageRecordKind, LocalPersistentPageData>(
        std::move(settings), std::move(status), std::move(componentIdentifiers), contentVersion);
    record.containingPackages = std::move(containingPackages);
    record.duplicateOfPage = duplicateOfPage;
    return record;
}

bool LocalPersistentPageData::operator==(const LocalPersistentPageData& other) const
{
    return settings->sameValues(*other.settings) && sameLocalRecordFields(*this, other)
        && containingPackages == other.containingPackages && duplicateOfPage == other.duplicateOfPage;
}

const foundation::coding::RecordCoding<LocalPersistentPageData>& LocalPersistentPageData::coding()
{
    using namespace foundation::coding;
    using R = LocalPersistentPageData;
    static const RecordCoding<R> table
        = localRecordCoding<R>(required("contentVersion", &R::contentVersion),
            lenient("containingPackages", &R::containingPackages).sparse(),
            lenient("productFamilies", &R::productFamilies), lenient("duplicateOfPage", &R::duplicateOfPage).sparse())
              .afterDecoding([](R& record, ObjectReader&) { fillFromSettings<PageRecordKind>(record); });
    return table;
}

} // namespace vitrane::core
