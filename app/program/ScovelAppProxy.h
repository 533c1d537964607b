#pragma once

#include "platform/reactive/ObservableObject.h"
#include "viewengine/engine/EngineGlobals.h"

namespace vitrane::app {

// Tells the view engine it renders inside the application (never the builder's canvas).
class ScovelAppProxy final : public ui::ApplicationProxy {
public:
    explicit ScovelAppProxy(ui::RenderingMode mode = ui::RenderingMode::app)
        : renderingMode_(mode)
    {
    }
    ui::RenderingMode renderingMode() const override { return renderingMode_; }

private:
    ui::RenderingMode renderingMode_;
};

// The delegate of the menu-bar extra, whose content is empty: it keeps no state and publishes
// nothing.
class ScovelZudMenuBarDelegate final : public platform::ObservableObject { };

} // namespace vitrane::app
