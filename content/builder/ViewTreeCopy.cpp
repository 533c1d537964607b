#include "content/builder/ViewTreeCopy.h"

#include "content/files/JSONCoding.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

foundation::Result<std::shared_ptr<ui::ViewData>, foundation::coding::CodingError> deepCopy(const ui::ViewData& node)
{
    using Outcome = foundation::Result<std::shared_ptr<ui::ViewData>, foundation::coding::CodingError>;
    auto text = encodeOnLargeStack(node);
    if (text.isFailure())
        return Outcome::failure(text.error());
    return decodeViewDataOnLargeStack(text.value());
}

void removeChildrenIfViewKind(ui::ViewData& node)
{
    if (node.viewType() == ui::ViewType::view)
        node.setViews({});
}

} // namespace vitrane::core
