#pragma once

#include <memory>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"
#include "viewengine/analytics/Interactable.h"

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// A block of a summary (child 0) and extra content (child 1) shown below it while expanded, with
// a plain button labelled by child 2 while collapsed and child 3 while expanded. The button is
// left out when child 1 has no text to show; a change-state action aimed at the node still
// expands and collapses it. A toggle animates with the node's expansion animation; each change
// reports the node's first "expanded" or "collapsed" user event. The view starts collapsed and
// keeps its state for as long as it keeps its identity; nothing is stored in the node or the page.
class CollapsibleTextView final : public platform::ui::Component, private Interactable {
public:
    CollapsibleTextView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

    // Whether child 1 shows no text: its stored content is empty or resolves to the empty text.
    bool isExpandedTextEmpty() const;
    // Reports the first user event of the new state's trigger.
    void trackExpansionChange(bool isExpanded) const;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

} // namespace vitrane::ui
