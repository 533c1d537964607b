#include "content/pages/PageManager.h"

#include "content/pages/Page.h"
#include "content/records/RecordCacheDefinitions.h"

namespace vitrane::core {

template class RecordCache<Page>;

PageManager::PageManager(Private)
    : RecordCache("com.vastel.vitrane.page-manager")
{
}

std::shared_ptr<PageManager> PageManager::make()
{
    return std::make_shared<PageManager>(Private{});
}

} // namespace vitrane::core
