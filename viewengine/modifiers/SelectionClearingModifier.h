#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/ui/description/View.h"
#include "viewengine/actions/Action.h"

namespace vitrane::ui {

class CompositeSettings;
class ViewData;

// Whether a message aimed at views by key or by tag is meant for the node: a tag equal to one of
// the node's own view tags (as stored, not through variations), or a key equal to its state key.
// Exact, case-sensitive comparison.
bool targetsNode(const ViewData& node, std::string_view identifier, Action::IdentifierType identifierType);

// Lets a view with a selection clear it: while the view is shown, every clear-selection request
// of the page that targets the node runs `perform`. Requests sent while it is not shown are lost.
class ClearSelectionModifier {
public:
    ClearSelectionModifier(
        std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data, std::function<void()> perform);

    platform::ui::View body(const platform::ui::View& content) const;

    std::shared_ptr<CompositeSettings> settings;
    std::shared_ptr<ViewData> data;
    std::function<void()> perform;
};

// The view wearing a ClearSelectionModifier with the page's store of its environment; without a
// store in the environment nothing can ask it to clear, and the view stays as it is.
platform::ui::View clearSelection(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::function<void()> perform);

} // namespace vitrane::ui
