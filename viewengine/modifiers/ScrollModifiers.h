#pragma once

#include <memory>

#include "viewengine/modifiers/QVModifier.h"

namespace vitrane::ui {

// The scroll settings of a node for the scroll views the engine builds: vertical bounce, content margins, clipping
// and the scroll-target behaviour, applied in that order (the settings group).
class QVScrollViewModifiers final : public QVModifierWithSettings {
public:
    using QVModifierWithSettings::QVModifierWithSettings;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Switches the scroll view's clipping off when the node says its content is not clipped.
class ScrollClipModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Where a drag lets the scroll view come to rest: freely, on pages, or on its target children.
class ScrollTargetModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Marks the content inside a view-aligned scroll view as the layout whose children are targets.
class ScrollTargetLayoutModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// The view wearing the node's scroll settings group, with the page's store from the environment;
// decided again when the node changes.
platform::ui::View scrollViewModifiers(const platform::ui::View& content, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider);

// A scroll view that, while its node is auto-scrollable, scrolls to one of its children whenever
// a scroll-to-view action names the node's key; otherwise the scroll view unchanged.
platform::ui::View autoScrolling(const platform::ui::View& scrollView, std::shared_ptr<ViewData> data,
    std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ContentProvider> contentProvider);

} // namespace vitrane::ui
