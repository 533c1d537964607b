#pragma once

#include <memory>

#include "viewengine/modifiers/QVModifier.h"

namespace vitrane::ui {

// Clips a view of one of the shaped kinds to a rounded rectangle. Buttons and rectangles draw
// their own shapes and are never clipped here.
class CornerRadiusModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 5;
    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;

private:
    double radius(const ViewData& node) const;
};

// Forces light or dark appearance: on the subtree (scope `children`) or, handed up to the host,
// on the whole window (scope `global`).
class ColorSchemeModifier final : public QVModifier {
public:
    static constexpr int chainPosition = 13;
    using QVModifier::QVModifier;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// The node's implicit animation: `none` switches animation off for the view's changes,
// `inherited` leaves it to the surroundings, the curves animate every change with the node's
// timing.
class AnimationModifier final : public QVModifier {
public:
    static constexpr int chainPosition = 15;
    using QVModifier::QVModifier;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Re-renders a node that shows generated text: every value its text generator sends, an absent
// text too, makes the node announce one change.
class ContentSubscriptionModifier final : public QVModifier {
public:
    static constexpr int chainPosition = 28;
    using QVModifier::QVModifier;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

} // namespace vitrane::ui
