#pragma once

#include <memory>
#include <string>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::app {

class DocumentViewDisplayModel;

// The highlight of one node: a box exactly over the node's bounds, in the overlay's coordinate
// space, topped by a label with the node's name.
struct SelectionOverlay {
    platform::ui::Size size;
    platform::ui::Point origin;
    // The extra displacement the node reports with its bounds.
    platform::ui::Point offset;
    std::string name;
    platform::ui::Color borderColor = platform::ui::Color::accentColor();
    // Of the border.
    double opacity = 0.75;
    // The smallest side of the box, and the border's width.
    double minSize = 2;
    double titleBoxHeight = 20;

    // From top to bottom, at the leading edge: the label row (no wider than the node, the name in
    // white footnote text on the border colour, which leaves its top point uncovered), then the
    // box (the colour at 0.01 opacity inside a border drawn within its edge), moved so that the
    // box covers the node and the label sits directly above its top-left corner. The label row
    // and the box carry the ids "selectionLabel" and "selectionBox".
    platform::ui::View body() const;
};

// The document view's highlight of the display model's selected node over the page content: the
// content unchanged while nothing is selected; otherwise the node's highlight where its view
// reports its bounds, unless a page is pushed or presented over the root page. Follows the
// model's changes.
platform::ui::View viewSelectionModifier(
    platform::ui::View content, std::shared_ptr<DocumentViewDisplayModel> displayModel);

// The label of the selected node: its display name, else its name; empty when nothing is
// selected or the page holds no such node.
std::string selectionLabel(const DocumentViewDisplayModel& displayModel);

} // namespace vitrane::app
