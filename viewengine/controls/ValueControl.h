#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "platform/ui/description/ViewNode.h"
#include "viewengine/analytics/Interactable.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// What each value control (toggle, slider, stepper, date picker) is made from: the page's store,
// its node, the provider and the enclosing container's geometry.
class ValueControl : public Interactable {
public:
    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

protected:
    ValueControl(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider, std::optional<platform::ui::GeometryProxy> geometry)
        : settings_(std::move(settings))
        , data_(std::move(data))
        , contentProvider_(std::move(contentProvider))
        , geometry_(std::move(geometry))
    {
    }

    std::shared_ptr<CompositeSettings> settings_;
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::optional<platform::ui::GeometryProxy> geometry_;
};

} // namespace vitrane::ui
