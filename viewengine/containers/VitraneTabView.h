#pragma once

#include <cstddef>
#include <memory>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"
#include "viewengine/analytics/Interactable.h"
#include "viewengine/provider/StateProperties.h"

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// The view of a tab node: one tab per child, each child's view as its page. Every tab item shows
// the child's bound image, spoken as the tab node's own accessibility text, over the text bound
// to the tab node's content (the same on every item). The tab container keeps the selection to
// itself; a tap on an item records the node's selection event.
class VitraneTabView final : public platform::ui::Component, public Interactable {
public:
    VitraneTabView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "VitraneTabView"; }

    // The item of the tab of the child at the index.
    platform::ui::View tabItemLabel(std::size_t index, const StateProperties& stateProperties) const;
    // Records the node's first `selected` event (through its variations) with the value
    // "tabTitle" = the node's own tab title; nothing without such an event.
    void trackTabSelection() const;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

} // namespace vitrane::ui
