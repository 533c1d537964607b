#pragma once

#include <memory>

#include "viewengine/modifiers/QVModifier.h"

namespace vitrane::ui {

class DeviceProperties;

// The rank of a text size among the twelve, smallest 0; a size outside them ranks 100.
int sizeCategoryRank(ContentSizeCategory category);

// Whether a node's view is shown at all: by its own flags, a state change, the page's export,
// the reader's text size, a selection elsewhere on the page, the display's orientation or the
// content it needs. A hidden node's view is replaced by an empty view, so it takes no space and
// leaves the tree (its disappear actions run).
class VisibleModifier final : public QVModifierWithSettings {
public:
    VisibleModifier(const DeviceProperties& deviceProperties, ContentSizeCategory sizeCategory,
        std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider);

    bool isVisible() const;
    platform::ui::View body(const platform::ui::View& content) const override;

private:
    const DeviceProperties* deviceProperties_;
    ContentSizeCategory sizeCategory_;
};

// The content as the visibility modifier shows it, decided again whenever the node, the page's
// store (from the environment) or the device's orientation changes, and with the environment's
// text size.
platform::ui::View visibleModifier(const platform::ui::View& content, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider, const DeviceProperties& deviceProperties);

} // namespace vitrane::ui
