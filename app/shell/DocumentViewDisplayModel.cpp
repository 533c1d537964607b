#include "app/shell/DocumentViewDisplayModel.h"

#include <utility>

#include "app/document/Document.h"
#include "app/lifecycle/Lifecycle.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::app {

DocumentViewDisplayModel::DocumentViewDisplayModel(std::shared_ptr<Document> document,
    std::shared_ptr<ui::ViewData> root, std::shared_ptr<ui::CompositeSettings> settings,
    const std::shared_ptr<Lifecycle>& lifecycle)
    : pageViewData(this, root)
    , document_(std::move(document))
    , settings_(std::move(settings))
    , lifecycle_(lifecycle)
{
    packageContentProvider_ = core::PackageContentProvider::make(
        document_->package(), std::nullopt, std::nullopt, lifecycle ? lifecycle->networkManager() : nullptr);
    if (root)
        settings_->pagePresentationState().setRootPage(
            ui::PagePresentationState::Page(root->identifier(), root->displayName(), false));
}

DocumentViewDisplayModel::~DocumentViewDisplayModel() = default;

} // namespace vitrane::app
