#include "content/components/ComponentManager.h"

#include "content/components/Component.h"
#include "content/records/RecordCacheDefinitions.h"

namespace vitrane::core {

template class RecordCache<Component>;

ComponentManager::ComponentManager(Private)
    : RecordCache("com.vastel.vitrane.component-manager")
{
}

std::shared_ptr<ComponentManager> ComponentManager::make()
{
    return std::make_shared<ComponentManager>(Private{});
}

} // namespace vitrane::core
