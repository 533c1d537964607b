#pragma once

#include <memory>

#include "app/planogram/PlanogramViewInputs.h"
#include "platform/ui/description/Binding.h"
#include "platform/ui/description/Component.h"

namespace vitrane::app {

class PlanogramViewSyncData;

// The confirmation page of the planogram sync sheet: the planogram identifier (internal devices),
// the hero product and the accessories of the synced set, with Install (removes the demo content,
// writes store and product set into the session and starts the registration) and Cancel (back to
// listening, the sheet closes). While installing it shows an indeterminate progress indicator;
// the package the registration brings, once displayed, closes the sheet. It reads the model when it
// renders and does not observe it. A failed registration or download leaves the indicator up until
// a package is displayed or Cancel closes the sheet (nothing tries again); while installing, the
// page observes the bootstrap's state and, once it has failed, says so beside the indicator and
// that Cancel starts over.
class PlanogramDetailView final : public platform::ui::Component {
public:
    static constexpr const char* planogramIDRowId = "planogramDetailsPlanoID";
    static constexpr const char* heroHeaderId = "planogramDetailsHeroHeader";
    static constexpr const char* heroRowId = "planogramDetailsHero";
    static constexpr const char* accessoriesHeaderId = "planogramDetailsAccessoriesHeader";
    // Each accessory row is this followed by the product's part number.
    static constexpr const char* accessoryRowPrefix = "planogramDetailsAccessory-";
    static constexpr const char* noAccessoriesRowId = "planogramDetailsNoAccessories";
    static constexpr const char* progressId = "planogramDetailsProgress";
    static constexpr const char* downloadFailedId = "planogramDetailsDownloadFailed";
    static constexpr const char* downloadFailedText
        = "The demo content could not be downloaded. Press Cancel to start over.";
    static constexpr const char* cancelButtonId = "planogramDetailsCancel";
    static constexpr const char* installButtonId = "planogramDetailsInstall";

    PlanogramDetailView(std::shared_ptr<PlanogramViewSyncData> data, platform::ui::Binding<bool> shouldShowPlanoSync,
        PlanogramViewInputs inputs = {});

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<PlanogramViewSyncData> data_;
    platform::ui::Binding<bool> shouldShowPlanoSync_;
    PlanogramViewInputs inputs_;
};

} // namespace vitrane::app
