#pragma once

#include <memory>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {

class CascadeAnimationController;
class CompositeSettings;
class ContentProvider;
class ViewData;

// A view of one node with its content provider, evaluated again whenever the node announces a
// change. Its content needs the page's store from the environment: without one the error is
// logged and the view shows nothing.
class NodeView : public platform::ui::Component {
public:
    NodeView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const final;

protected:
    virtual platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const = 0;

    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

// A node view whose children enter one after another through the container's controller.
class CascadingNodeView : public NodeView {
public:
    CascadingNodeView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::shared_ptr<CascadeAnimationController> cascadeAnimationController);

protected:
    std::shared_ptr<CascadeAnimationController> cascadeAnimationController_;
};

} // namespace vitrane::ui
