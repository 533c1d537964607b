#include "content/builder/BindingBrowserQueries.h"

#include <algorithm>
#include <mutex>

#include "content/bindingbrowser/BindingBrowserService.h"
#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"

namespace vitrane::core {

std::vector<ContentDataDictionary> accessoryContentDictionaries(Package& package)
{
    std::vector<ContentDataDictionary> found;
    for (const auto& accessory : package.accessories()) {
        const auto content = package.contentData(package.currentLocale());
        const auto& dictionaries = content->contentDataDictionaries;
        const auto match = std::find_if(dictionaries.begin(), dictionaries.end(), [&](const auto& dictionary) {
            return dictionary.identifier == accessory.manufacturerPartNumber && dictionary.title == "accessory";
        });
        if (match != dictionaries.end())
            found.push_back(*match);
    }
    return found;
}

std::map<std::string, std::vector<std::filesystem::path>> contentArchives(const BindingBrowserService& service)
{
    const std::lock_guard lock(service.mutex_);
    return service.contentArchives_;
}

std::optional<std::vector<std::filesystem::path>> contentArchiveURLs(const Package& package)
{
    const auto archives = contentArchives(*BindingBrowserService::shared());
    const auto found = archives.find(package.manifest.identifier.uuidString());
    if (found == archives.end())
        return std::nullopt;
    return found->second;
}

} // namespace vitrane::core
