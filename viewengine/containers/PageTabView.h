#pragma once

#include <memory>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"
#include "viewengine/analytics/Interactable.h"

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// The view of a page-tab node: its children as pages of a paged container bound to the view's
// own current page, which starts at the page it is given and lives as long as the view. The
// node's page-tab settings are not consulted and nothing turns the pages by itself. Without
// children, an empty view.
class PageTabView final : public platform::ui::Component, public Interactable {
public:
    PageTabView(std::shared_ptr<ViewData> viewData, std::shared_ptr<ContentProvider> contentProvider, int currentPage);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "PageTabView"; }

private:
    std::shared_ptr<ViewData> viewData_;
    std::shared_ptr<ContentProvider> contentProvider_;
    int initialPage_;
};

} // namespace vitrane::ui
