#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/description/Component.h"

namespace platform::ui {
enum class ContentSizeCategory : std::uint8_t;
}
namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class PackageContentProvider;
class SyncedAccessoriesProviderManager;

// A synced-accessories node on the page: its first child as header, then its second child once
// per accessory that has content (a blank node for a missing child), each drawn through a provider
// bound to the accessory's part number; stacked, in a grid or scrolling as the node's settings
// say. Nothing at all while no accessory has content. Redrawn when the manager or the node
// changes; the page's store and the text size come from the environment.
class SyncedAccessoriesProviderView final : public platform::ui::Component {
public:
    // The node's shared manager (pointed at this provider), the node's custom content provider
    // registered, and the view; nothing for a missing node or provider.
    static platform::ui::View make(
        std::shared_ptr<ui::ViewData> viewData, std::shared_ptr<PackageContentProvider> contentProvider);

    SyncedAccessoriesProviderView(
        std::shared_ptr<SyncedAccessoriesProviderManager> manager, std::shared_ptr<ui::ViewData> viewData);

    // The manager's part numbers that are not empty and have content in the current locale
    // ("MPN." begins one of its identifiers), in order, duplicates kept.
    std::vector<std::string> shownPartNumbers() const;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "SyncedAccessoriesProviderView"; }

private:
    platform::ui::View arrangement(
        const std::vector<std::string>& partNumbers, platform::ui::ContentSizeCategory sizeCategory) const;

    std::shared_ptr<SyncedAccessoriesProviderManager> manager_;
    std::shared_ptr<ui::ViewData> viewData_;
};

} // namespace vitrane::core
