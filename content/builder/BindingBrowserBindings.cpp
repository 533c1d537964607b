#include "content/builder/BindingBrowserBindings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/backend/Country.h"

namespace vitrane::core {

namespace {

using ListBinding = BindingBrowserService::ListBinding;
using List = std::vector<std::string>;

// A binding over one of the service's lists by its reader and writer.
ListBinding listBinding(const std::shared_ptr<BindingBrowserService>& service,
    const BindingBrowserService::Published<List>& (BindingBrowserService::*list)() const,
    void (BindingBrowserService::*setList)(List))
{
    return ListBinding([service, list] { return ((*service).*list)().get(); },
        [service, setList](List value) { ((*service).*setList)(std::move(value)); });
}

} // namespace

ListBinding countriesToUseBinding(const std::shared_ptr<BindingBrowserService>& service)
{
    return ListBinding([service] { return service->countriesToUse().get(); },
        [service](List value) {
            const auto& home = Country::unitedStates().countryName;
            const bool hasHome = std::find(value.begin(), value.end(), home) != value.end();
            service->setCountriesToUse(std::move(value));
            if (!hasHome) {
                auto names = service->countriesToUse().get();
                names.insert(names.begin(), home);
                service->setCountriesToUse(std::move(names));
            }
        });
}

ListBinding productFamiliesToUseBinding(const std::shared_ptr<BindingBrowserService>& service)
{
    std::weak_ptr<BindingBrowserService> weak = service;
    return ListBinding([service] { return service->productFamiliesToUse().get(); },
        [weak](List value) {
            if (const auto held = weak.lock())
                held->setProductFamiliesToUse(std::move(value));
        });
}

ListBinding accessoriesToUseBinding(const std::shared_ptr<BindingBrowserService>& service)
{
    return listBinding(service, &BindingBrowserService::accessoriesToUse, &BindingBrowserService::setAccessoriesToUse);
}

ListBinding quelmProductsToUseBinding(const std::shared_ptr<BindingBrowserService>& service)
{
    return listBinding(
        service, &BindingBrowserService::quelmProductsToUse, &BindingBrowserService::setQuelmProductsToUse);
}

} // namespace vitrane::core
