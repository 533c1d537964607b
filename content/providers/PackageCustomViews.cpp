#include "content/providers/ComplexViewType.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/ui/description/View.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

platform::ui::View PackageContentProvider::customView(const std::shared_ptr<ui::ViewData>& node,
    const std::shared_ptr<ui::CompositeSettings>&, const std::shared_ptr<ui::ViewContextAdapter>&) const
{
    if (!node)
        return emptyView();
    // The kind is read from the content alone, whatever the node's own view kind: the engine asks
    // for custom and page nodes alike.
    if (complexViewType(node->content()))
        return emptyView();

    const auto root = viewData(node->viewKey());
    if (!root)
        return emptyView();
    auto self = std::const_pointer_cast<PackageContentProvider>(shared_from_this());
    return ui::compositeView(root, self->contentProvider());
}

} // namespace vitrane::core
