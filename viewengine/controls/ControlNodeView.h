#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/ui/description/Component.h"
#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

namespace detail {
template <typename Make> class ControlNodeView final : public NodeView {
public:
    ControlNodeView(
        std::string name, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider, Make make)
        : NodeView(std::move(data), std::move(contentProvider))
        , name_(std::move(name))
        , make_(std::move(make))
    {
    }
    std::string name() const override { return name_; }

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override
    {
        return make_(context, settings, data_, contentProvider_);
    }

    std::string name_;
    Make make_;
};
} // namespace detail

// A control of a node where it stands: `make(context, settings, data, contentProvider)` builds it
// with the page's store and whatever else it reads from the environment. Each call site is a view
// type of its own, so a control keeps its identity while its node keeps its kind.
template <typename Make>
platform::ui::View controlNodeView(
    std::string name, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider, Make make)
{
    return platform::ui::makeView<detail::ControlNodeView<Make>>(
        std::move(name), std::move(data), std::move(contentProvider), std::move(make));
}

} // namespace vitrane::ui
