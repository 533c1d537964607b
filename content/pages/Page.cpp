#include "content/pages/Page.h"

#include "content/components/Component.h"
#include "content/pages/LocalPersistentPageData.h"
#include "content/records/FolderRecordDefinitions.h"

namespace vitrane::core {

template class FolderRecord<PageRecordKind>;

void PageRecordKind::sortIdentifiers(std::vector<foundation::UUID>& identifiers)
{
    sortDescending(identifiers);
}

Page::Page(foundation::UUID identifier)
    : FolderRecord(identifier)
{
}

Page::~Page() = default;

std::shared_ptr<Page> Page::make(foundation::UUID identifier)
{
    return std::make_shared<Page>(identifier);
}

std::shared_ptr<Page> Page::make(std::string name)
{
    auto page = make(foundation::UUID::random());
    page->settings->setName(std::move(name));
    return page;
}

void Page::close()
{
    foundation::logging::Log::debug([&] { return "Closing page " + identifierString(); });
    dropDecodedViewData();
}

void Page::takeLocalData(const LocalPersistentPageData& data)
{
    duplicateOfPage = data.duplicateOfPage;
    containingPackages = data.containingPackages.value_or(std::vector<foundation::UUID>{});
}

LocalPersistentPageData Page::localDataToWrite(std::vector<foundation::UUID> identifiers) const
{
    return LocalPersistentPageData::make(settings, std::string(foundation::rawValue(status)), std::move(identifiers),
        contentVersion, containingPackages, duplicateOfPage);
}

} // namespace vitrane::core
