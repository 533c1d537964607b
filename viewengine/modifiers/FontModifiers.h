#pragma once

#include "viewengine/modifiers/QVModifier.h"

namespace platform::ui {
class Text;
}

// What the text and image views apply to the views they build, outside the chain: the font of a
// node's text, the scale of its symbol images and the keyboard of its text inputs.

namespace vitrane::ui {

// The node's font across its variations, in the family the content provider names for the
// store's country (when it names one). A node at the default font without such a family keeps
// the font it inherits.
class FontModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
    // What `body` does to a text alone, held by the text (its base font) instead of a modifier.
    platform::ui::Text applied(const platform::ui::Text& text) const;
};

// The scale of symbol images: "small", "medium" or "large" exactly, medium for any other text.
class ImageScaleModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;

    platform::ui::View body(const platform::ui::View& content) const override;
};

// The keyboard type of text inputs. Keyboards here have no types: the content is left as it is.
class TavosOnlyKeyboardTypeModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;

    platform::ui::View body(const platform::ui::View& content) const override;
};

} // namespace vitrane::ui
