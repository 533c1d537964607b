#pragma once

#include <memory>
#include <optional>

#include "viewengine/modifiers/QVModifier.h"

// How large a node's view is laid out: its infinite frame, its frame by frame mode, its flexible
// bounds and its fixed size. Values are read across the node's variations; a length that is
// negative (-1: unset) or not a number leaves its dimension free.

namespace vitrane::ui {

class DeviceProperties;

// Lets the view grow without bound in width and/or height, aligned by the node's alignment.
// Never for a self-sizing node (its media sizes it).
class InfiniteFrameModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 1;

    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// The view's frame by the node's frame mode: a fixed or window-relative size, a share of the
// enclosing container (parts of 100), or the node's flexible frame. Re-evaluated when the
// device's orientation or window changes, since the sizes follow them.
class FrameModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 2;

    // Null device properties: the program's (DeviceProperties::shared()).
    FrameModifier(std::shared_ptr<DeviceProperties> deviceProperties, std::shared_ptr<CompositeSettings> settings,
        std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;

private:
    const DeviceProperties& device() const;
    // The frame width (height) for the current orientation with the node's state property,
    // across the variations: points, or parts of 100 of the container.
    std::optional<double> effectiveWidth() const;
    std::optional<double> effectiveHeight() const;
    platform::ui::View framed(const platform::ui::View& content) const;

    std::shared_ptr<DeviceProperties> deviceProperties_;
};

// The node's minimum, ideal and maximum widths and heights; an infinite flag makes its maximum
// infinite. Applied by FrameModifier for the flexible frame mode, never in a chain by itself.
class FlexibleFrameModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;

    // Whether any of the six bounds is set (0 counts).
    bool isApplicable() const override;
    // The content unchanged when no bound is set.
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Makes the view keep its ideal size on the axes the node fixes.
class FixedSizeModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 4;

    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

} // namespace vitrane::ui
