#include "content/builder/ComponentSettingsEditing.h"

#include "content/components/ComponentSettings.h"

namespace vitrane::core {

void setQuelmProject(ComponentSettings& settings, std::shared_ptr<QuelmProject> project)
{
    settings.quelmProject_ = std::move(project);
}

std::shared_ptr<ComponentSettings> copyOf(const ComponentSettings& settings)
{
    auto copy = std::make_shared<ComponentSettings>();
    copy->setName(settings.name());
    copy->created = settings.created;
    copy->modified = settings.modified;
    copy->currentUser = settings.currentUser;
    copy->quelmProject_ = settings.quelmProject_;
    copy->quelmProduct = settings.quelmProduct;
    copy->productFamilies = settings.productFamilies;
    return copy;
}

} // namespace vitrane::core
