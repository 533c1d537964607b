#pragma once

#include <memory>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// The smallest unit of rendering: the factory view of one node, with no geometry, and the page's
// store from the environment set again around it so that everything below finds the same one.
// Evaluated again when the node or the store announces a change. Above any page root there is no
// store: the error is logged and nothing is shown.
class CompositeView final : public platform::ui::Component {
public:
    CompositeView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

// A CompositeView of the node as a view.
platform::ui::View compositeView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

} // namespace vitrane::ui
