#pragma once

#include <algorithm>
#include <memory>

#include "viewengine/node/ViewData.h"

namespace shelltests {

// Takes every web view out of the tree below the node, so a page can be shown without web content.
inline void removeWebViewNodes(const std::shared_ptr<vitrane::ui::ViewData>& node)
{
    using vitrane::ui::ViewData;
    if (!node)
        return;
    auto children = node->children(ViewData::ChildList::views);
    std::erase_if(children,
        [](const auto& child) { return child && child->viewType() == vitrane::ui::ViewType::localWebView; });
    node->setChildren(ViewData::ChildList::views, children);
    for (const auto& child : children)
        removeWebViewNodes(child);
}

} // namespace shelltests
