#pragma once

#include <memory>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// Shows the first of the node's children (by position, in order) that fits the offered space along
// the node's axes, the last one when none fits; then the common behaviour. No background, clipping,
// title or cascade of its own.
class ViewThatFitsView final : public platform::ui::Component {
public:
    ViewThatFitsView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

} // namespace vitrane::ui
