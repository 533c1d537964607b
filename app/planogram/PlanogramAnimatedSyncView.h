#pragma once

#include <memory>
#include <string>

#include "app/planogram/PlanogramViewInputs.h"
#include "platform/ui/description/Binding.h"
#include "platform/ui/description/Component.h"

namespace vitrane::app {

class PlanogramViewSyncData;

// The sync screen of the planogram sync sheet: a ring pulsing around a tablet while the device
// waits for the beam (a green check mark once done), the step as a title, a Next link to the
// details page once a product set has arrived and, on internal devices, a field for typing the
// planogram identifier by hand with its Confirm button. A failed fetch raises an alert whose Retry
// clears the error. It re-renders when the model publishes its state and reads the model's other
// fields then.
class PlanogramAnimatedSyncView final : public platform::ui::Component {
public:
    static constexpr const char* ringId = "planogramRing";
    static constexpr const char* tabletId = "planogramTablet";
    static constexpr const char* checkmarkId = "planogramCheckmark";
    static constexpr const char* titleId = "planogramTitle";
    static constexpr const char* nextLinkId = "planogramNext";
    static constexpr const char* manualFieldId = "planogramManualField";
    static constexpr const char* confirmButtonId = "planogramConfirm";
    static constexpr const char* alertTitleId = "planogramAlertTitle";
    static constexpr const char* alertMessageId = "planogramAlertMessage";
    static constexpr const char* retryButtonId = "planogramRetry";

    // The ring pulses between these scales, one way in a second.
    static constexpr double ringRestingScale = 1.0;
    static constexpr double ringPulsedScale = 1.2;

    PlanogramAnimatedSyncView(std::shared_ptr<PlanogramViewSyncData> data,
        platform::ui::Binding<bool> shouldShowPlanoSync, PlanogramViewInputs inputs = {});

    platform::ui::View body(platform::ui::BodyContext& context) const override;

    // Only the digits of a typed or pasted text.
    static std::string digitsOnly(const std::string& text);

private:
    std::shared_ptr<PlanogramViewSyncData> data_;
    platform::ui::Binding<bool> shouldShowPlanoSync_;
    PlanogramViewInputs inputs_;
};

} // namespace vitrane::app
