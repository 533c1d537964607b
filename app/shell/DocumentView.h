#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/description/View.h"

namespace vitrane::ui {
class CompositeSettings;
}

namespace vitrane::app {

class DocumentViewDisplayModel;

// The shown page of the open document: its root node rendered through the view engine with the
// package's content provider (in builder preview a new preview provider per evaluation), in the
// package's locale and layout direction. It renders again when content, images, videos or the
// locale overlay change, reports the page load to analytics each time it is shown, and tells the
// builder 2 s after an export began that the changes are done.
struct DocumentViewNames {
    static constexpr std::string_view pageLoadEventType = "Page Load";
    static constexpr std::string_view landingPageLoad = "Landing Page Load";
    static constexpr std::string_view interstitialPageLoad = "Interstitial Page Load";
    static constexpr std::string_view imageDataChanged = "ImageService.imageDataChanged";
    static constexpr std::string_view videoDataChanged = "ImageService.videoDataChanged";
    static constexpr std::string_view refreshForLocale = "LocaleOverlayModel.refreshForLocale";
    static constexpr double exportAcknowledgementDelay = 2.0;
};

platform::ui::View documentView(
    std::shared_ptr<DocumentViewDisplayModel> displayModel, std::shared_ptr<ui::CompositeSettings> settings);

// Carries a document view into an application window.
class DocumentViewController {
public:
    DocumentViewController(
        std::shared_ptr<DocumentViewDisplayModel> displayModel, std::shared_ptr<ui::CompositeSettings> settings);

    const platform::ui::View& documentView() const { return documentView_; }
    const std::shared_ptr<DocumentViewDisplayModel>& displayModel() const { return displayModel_; }

private:
    std::shared_ptr<DocumentViewDisplayModel> displayModel_;
    platform::ui::View documentView_;
};

} // namespace vitrane::app
