#pragma once

#include <memory>
#include <string>

#include "app/planogram/PlanogramViewInputs.h"
#include "content/dataservices/Store.h"
#include "platform/ui/description/Binding.h"
#include "platform/ui/description/Component.h"

namespace vitrane::app {

// The content of the planogram sync sheet of the content tab. It makes one sync model the first
// time it is shown and keeps it for as long as it keeps its identity (so every presentation starts
// afresh: listening, no identifier, no product set), hands it the content tab's store each time its
// navigation stack shows, hosts the sync screen and, pushed from there, the details page, and
// offers a close button at the top-leading corner until the sync is done.
class PlanogramViewZud final : public platform::ui::Component {
public:
    static constexpr const char* closeButtonId = "planogramCloseButton";

    PlanogramViewZud(vitrane::core::Store selectedStore, platform::ui::Binding<bool> shouldShowPlanoSync,
        PlanogramViewInputs inputs = {});

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    vitrane::core::Store selectedStore_;
    platform::ui::Binding<bool> shouldShowPlanoSync_;
    PlanogramViewInputs inputs_;
};

} // namespace vitrane::app
