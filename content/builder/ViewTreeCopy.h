#pragma once

#include <memory>

#include "foundation/coding/CodingError.h"
#include "foundation/core/Result.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

// The copy of a view tree that the page and component writers seal and write: the record's own
// tree stays as it is, and the copy's "view" nodes are written without their children.

// An independent copy of the tree, through its JSON on a large stack.
foundation::Result<std::shared_ptr<ui::ViewData>, foundation::coding::CodingError> deepCopy(const ui::ViewData& node);
// A node of kind "view" loses its child list; any other node is left as it is. The page and
// component writers apply it to their sealed copy.
void removeChildrenIfViewKind(ui::ViewData& node);

} // namespace vitrane::core
