#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// The bar a navigation node draws itself where no stack draws one: its leading item, its title
// in the middle and its trailing item, on a translucent fill with a line below, above the content
// under it. An item alone on one side is balanced by an invisible, 2-point-high copy on the other,
// so the title stays centred.
class FauxToolbarView final : public platform::ui::Component {
public:
    FauxToolbarView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "FauxToolbarView"; }

    // The item of one side: the first child of the list's first node; none when either is missing.
    static std::shared_ptr<ViewData> toolbarItem(const std::vector<std::shared_ptr<ViewData>>& content);

private:
    platform::ui::View itemView(const std::shared_ptr<ViewData>& item) const;
    platform::ui::View titleView() const;
    static platform::ui::View barBackground();

    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

} // namespace vitrane::ui
