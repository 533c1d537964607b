#pragma once

#include "viewengine/modifiers/QVModifier.h"

// How a node's view looks and whether it takes input, without touching its layout: shadow,
// opacity, rotation, scale and interactivity. Values are read across the node's variations; where
// a modifier consults page state, a field its node's state property sets replaces the node's
// value.

namespace vitrane::ui {

// The node's shadow, when its colour resolves.
class ShadowModifier final : public QVModifier {
public:
    static constexpr int chainPosition = 6;

    using QVModifier::QVModifier;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// The node's opacity. A node that animates on appearing is faded by its appearance animation
// instead.
class OpacityModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 9;

    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Turns the view by the node's angle in degrees about its centre.
class RotationModifier final : public QVModifier {
public:
    static constexpr int chainPosition = 10;

    using QVModifier::QVModifier;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Scales the view about the node's anchor (the centre without one). Only a node that sets a
// scale or an anchor is scaled, then by its state property's scale where that sets one; a node
// that animates on appearing is scaled by its appearance animation instead.
class ScaleEffectModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 11;

    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Disables the view while its node is not interactable.
class DisabledModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 18;

    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

} // namespace vitrane::ui
