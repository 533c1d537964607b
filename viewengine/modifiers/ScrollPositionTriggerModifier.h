#pragma once

#include <memory>

#include "platform/ui/graphics/Geometry.h"
#include "viewengine/actions/ScrollPositionActionInfo.h"
#include "viewengine/modifiers/QVModifier.h"

namespace vitrane::ui {

class DeviceProperties;

// Runs a node's scroll-position actions as its view crosses the lines near the edges of the
// screen the page is laid out for. A clear overlay watches the view's place in the window; after
// each layout that moved it the view's tracker (kept for the life of the view) moves the view's
// status and runs the actions that match the change.
class ActionTriggerOnScrollModifier final : public QVModifierWithSettings {
public:
    // `device` describes the screen (the program's shared description unless a test gives one);
    // it must outlive the view.
    ActionTriggerOnScrollModifier(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider, const DeviceProperties* device = nullptr);

    // Only nodes with position actions are watched.
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;

    // The node's info with its variations applied, read afresh at every use.
    ScrollPositionActionInfo resolvedScrollPositionActionInfo() const;
    // The screen: the preview device's screen size, width and height exchanged in landscape.
    platform::ui::Size viewportSize() const;

private:
    const DeviceProperties* device_;
};

} // namespace vitrane::ui
