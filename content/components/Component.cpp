#include "content/components/Component.h"

#include "content/components/LocalPersistentComponentData.h"
#include "content/records/FolderRecordDefinitions.h"
#include "content/records/LocalRecordData.h"

namespace vitrane::core {

template class FolderRecord<ComponentRecordKind>;

void ComponentRecordKind::sortIdentifiers(std::vector<foundation::UUID>& identifiers)
{
    sortAscending(identifiers);
}

Component::Component(foundation::UUID identifier)
    : FolderRecord(identifier)
{
}

Component::~Component() = default;

std::shared_ptr<Component> Component::make(foundation::UUID identifier)
{
    return std::make_shared<Component>(identifier);
}

void Component::takeLocalData(const LocalPersistentComponentData& data)
{
    duplicateOfComponent = data.duplicateOfComponent;
    containingPages = data.containingPages.value_or(std::vector<foundation::UUID>{});
}

LocalPersistentComponentData Component::localDataToWrite(std::vector<foundation::UUID> identifiers) const
{
    return LocalPersistentComponentData::make(settings, std::string(foundation::rawValue(status)),
        std::move(identifiers), contentVersion, containingPages, duplicateOfComponent);
}

} // namespace vitrane::core
