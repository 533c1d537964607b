#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewId.h"
#include "platform/ui/description/ViewNode.h"

// The view of a multi-level picker node: a scrolling grid of primary options drawn from the
// node's templates and, below the row of a highlighted option with sub-options, a full-width band
// of its sub-options. The choice lives in the node's MultiLevelPickerManager; the view keeps only
// the highlights and whether the band is open.
namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;
struct MultiLevelPickerOption;

// The id of an option's cell, primary or secondary: the whole option written out, so equal
// options share it. Scrolling to an option uses it too.
platform::ui::ViewId multiLevelPickerCellId(const MultiLevelPickerOption& option);

// The columns of the grid: the configured number, at least 1 (and at most 1000, a grid no
// screen can show).
std::size_t multiLevelPickerColumnCount(std::int64_t numberOfColumns);

// How many options stand before the band: the row of the highlighted option (the first row when
// it is not among the options) filled up, at most all of them.
std::size_t secondaryPickerInsertionIndex(const std::vector<MultiLevelPickerOption>& options,
    const MultiLevelPickerOption& highlighted, std::size_t columnCount);
// "selector " and the insertion index: the band's id.
std::string secondaryPickerIdentifier(std::size_t insertionIndex);

// Where a scroll back to the previous choice puts its target: the centre when the highlighted
// option is not among the options or has three rows or more below it, else no anchor.
std::optional<platform::ui::UnitPoint> previousSelectionAnchor(const std::vector<MultiLevelPickerOption>& options,
    const MultiLevelPickerOption& highlighted, std::size_t columnCount);

// Builds the node's manager (which takes the stored choice back) and its options at once; every
// construction by the parent builds them anew, the highlights stay with the view.
platform::ui::View multiLevelPickerView(std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider, std::optional<platform::ui::GeometryProxy> geometry,
    std::shared_ptr<CompositeSettings> settings);

} // namespace vitrane::ui
