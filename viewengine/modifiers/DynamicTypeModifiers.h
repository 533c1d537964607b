#pragma once

#include <memory>

#include "platform/ui/graphics/Geometry.h"
#include "viewengine/modifiers/QVModifier.h"
#include "viewengine/properties/SizeCategories.h"

namespace vitrane::ui {

// Makes a container's content scrollable along its axes once it no longer fits, or whenever the
// reader's text size is above the node's threshold.
class DynamicScrollingModifier final : public QVModifier {
public:
    DynamicScrollingModifier(DynamicTypeSize dynamicTypeSize, std::shared_ptr<ViewData> data,
        platform::ui::AxisSet axis, std::shared_ptr<ContentProvider> contentProvider);

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;

private:
    DynamicTypeSize dynamicTypeSize_;
    platform::ui::AxisSet axis_;
};

// Holds the text sizes of a node's content to one size or a range, and offers the large-content
// viewer when the reader's size is beyond what the node allows.
class DynamicTypeSizeRangeModifier final : public QVModifier {
public:
    // `dynamicTypeSize` is the environment's size around the modifier, before it limits anything.
    DynamicTypeSizeRangeModifier(DynamicTypeSize dynamicTypeSize, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider);

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;

private:
    DynamicTypeSize dynamicTypeSize_;
};

// The reader's text size in the scale that dynamic-type limits use (large outside the twelve).
DynamicTypeSize environmentDynamicTypeSize(ContentSizeCategory category);

// The content unchanged when the node's dynamic scrolling is off; else wrapped in
// DynamicScrollingModifier with the environment's text size, decided again when the node or the
// text size changes.
platform::ui::View dynamicScrolling(const platform::ui::View& content, std::shared_ptr<ViewData> data,
    platform::ui::AxisSet axis, std::shared_ptr<ContentProvider> contentProvider);

} // namespace vitrane::ui
