#pragma once

#include <memory>
#include <string>

#include "content/complex/LocaleOverlayData.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Font.h"
#include "viewengine/analytics/Interactable.h"

namespace vitrane::ui {
class ContentProvider;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class LocaleOverlayModel;
class PackageContentProvider;

// The layer shown for a moment after a locale switch: a blurred colour field reaching 20 points
// past the node's area (and under the safe area) with the new language's name above it, centred.
// Both come and go with the model's flags; the view takes all the space offered and no taps.
class LocaleOverlay final : public platform::ui::Component {
public:
    LocaleOverlay(std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<LocaleOverlayModel> data,
        LocaleOverlayData customData, std::shared_ptr<PackageContentProvider> contentProvider);

    const ui::ViewData& viewData() const { return *viewData_; }
    const LocaleOverlayData& customData() const { return customData_; }
    const ui::ContentProvider& contentProvider() const { return *face_; }
    const std::shared_ptr<LocaleOverlayModel>& model() const { return data_; }

    // The name's font: the settings' text style (with its named weight, if any), else the named
    // family or the system font at the settings' size (17 when unset).
    platform::ui::Font resolvedFont() const;
    double resolvedFontSize() const;
    platform::ui::FontWeight resolvedFontWeight() const;
    // The layer's colour after the variations; white when the settings name none.
    platform::ui::Color resolvedBackgroundColor() const;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "LocaleOverlay"; }

private:
    std::shared_ptr<ui::ViewData> viewData_;
    std::shared_ptr<LocaleOverlayModel> data_;
    LocaleOverlayData customData_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
    std::shared_ptr<ui::ContentProvider> face_;
};

// Steps the package to its store's next locale on each tap and reports "languageToggled" with
// the locale it then shows. Its face is the node's first child (whose own taps still work) or,
// for a node without children, a globe button in the node's colour.
class LocaleToggle final : public platform::ui::Component, public ui::Interactable {
public:
    LocaleToggle(std::shared_ptr<ui::ViewData> data, std::shared_ptr<ui::ViewData> contentView,
        std::shared_ptr<PackageContentProvider> contentProvider);

    // Switches to the next locale (nothing when the current one is not the store's) and reports
    // the current locale afterwards.
    void toggleLocale() const;
    void trackLanguageToggled(const std::string& newLanguage) const;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "LocaleToggle"; }

private:
    std::shared_ptr<ui::ViewData> data_;
    std::shared_ptr<ui::ViewData> contentView_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
};

} // namespace vitrane::core
