#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/description/Component.h"
#include "platform/ui/graphics/Font.h"

namespace vitrane::ui {
class CompositeSettings;
class FontInfo;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class PackageContentProvider;

// A title bar that opens and closes a column of content views below it. A plus sign at the
// bar's trailing end turns into a cross while open; a tap anywhere on the bar toggles (buttons
// inside it still get the tap), and the node's state-change actions can open or close it too.
// Each opening and closing tracks the node's first "openedRevealer" or "closedRevealer" event.
// Closed, the revealer is the bar plus 0.5 points. Main thread.
class Revealer final : public platform::ui::Component {
public:
    // `titleBarViewData` is drawn as the bar, the `views` of `data` as the content, `viewData`
    // (the revealer node) gives the settings. A null settings is taken from the environment.
    Revealer(bool shouldReveal, bool shouldExpand, std::shared_ptr<ui::CompositeSettings> settings,
        std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<ui::ViewData> titleBarViewData,
        std::shared_ptr<ui::ViewData> data, std::shared_ptr<ui::ViewData> viewData);

    // The plus sign's font for a (resolved) node font: the text style named by the name while the
    // size is -1, else the system font of the size with the named weight.
    static platform::ui::Font plusFont(const ui::FontInfo& font);
    // The weight named exactly; semibold for any other name.
    static platform::ui::FontWeight plusWeight(std::string_view name);

    const std::shared_ptr<ui::ViewData>& titleBarViewData() const { return titleBarViewData_; }
    const std::shared_ptr<ui::ViewData>& data() const { return data_; }
    const std::shared_ptr<ui::ViewData>& viewData() const { return viewData_; }
    const std::shared_ptr<PackageContentProvider>& contentProvider() const { return contentProvider_; }

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "Revealer"; }

private:
    bool initialReveal_;
    bool initialExpand_;
    std::shared_ptr<ui::CompositeSettings> settings_;
    std::shared_ptr<PackageContentProvider> contentProvider_;
    std::shared_ptr<ui::ViewData> titleBarViewData_;
    std::shared_ptr<ui::ViewData> data_;
    std::shared_ptr<ui::ViewData> viewData_;
};

} // namespace vitrane::core
