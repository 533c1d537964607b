#pragma once

#include "viewengine/modifiers/QVModifier.h"

// Where a node's view stands among its neighbours: safe-area insets, padding, offset, layout
// priority, front-to-back order and aspect ratio. Values are read across the node's variations;
// where a modifier consults page state, a field its node's state property sets replaces the
// node's value.

namespace vitrane::ui {

// Lets the view extend under the safe-area insets on all edges.
class IgnoreSafeAreaInsetModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 3;

    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// Adds space around the view: the all-around padding when greater than 0, else the edges (each
// replaced by the state property's where set). Negative padding is passed on as it is.
class PaddingModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 7;

    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;

private:
    platform::ui::EdgeInsets insets() const;
};

// Shifts the view without changing its layout. A node that animates on appearing is moved by
// its appearance animation instead.
class OffsetModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 8;

    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// How early the view is given space by its stack.
class LayoutPriorityModifier final : public QVModifier {
public:
    static constexpr int chainPosition = 12;

    using QVModifier::QVModifier;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// The view's order among overlapping siblings.
class ZIndexModifier final : public QVModifierWithSettings {
public:
    static constexpr int chainPosition = 19;

    using QVModifierWithSettings::QVModifierWithSettings;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;

private:
    double value() const;
};

// Keeps the content's own aspect ratio, fitting or filling ("fill"; "none": unchanged; any other
// text fits). Applied by image views, outside the chain.
class AspectRatioModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;

    platform::ui::View body(const platform::ui::View& content) const override;
};

} // namespace vitrane::ui
