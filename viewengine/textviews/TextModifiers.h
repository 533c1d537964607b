#pragma once

#include <cstdint>
#include <optional>

#include "viewengine/modifiers/QVModifier.h"

namespace platform::ui {
enum class ContentSizeCategory : std::uint8_t;
enum class TextAlignment : std::uint8_t;
} // namespace platform::ui

// The text settings of a node on the view of its text. Each reads the node across its variations
// and is left out while the node keeps the blank node's value.
namespace vitrane::ui {

// The number of lines: a limit of 1 or more limits the text, anything else removes any limit.
// Every node has one or the other, so it always applies.
class LineLimitModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;

    // The resolved limit; none below 1.
    std::optional<std::int64_t> resolvedLimit() const;
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// How wrapped lines line up, at the reader's text size: past the node's threshold the
// accessibility alignment counts. Each variation is judged by its own effective alignment.
class MultiLineModifier final : public QVModifier {
public:
    MultiLineModifier(std::optional<platform::ui::ContentSizeCategory> sizeCategory, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::TextAlignment resolvedAlignment() const;
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;

private:
    std::optional<platform::ui::ContentSizeCategory> sizeCategory_;
};

// Extra room between lines (a negative value is passed on).
class LineSpacingModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// The colour of the text, once the node sets a text colour or a gradient: its gradient when the
// foreground style asks for one (none that resolves leaves the inherited colour), else its text
// colour, which may well be the default one.
class TextColorModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// What fills the text's frame behind it, once the node sets a colour, a gradient or a background
// style: its colour (for capsule and circle too: the whole rectangle; none when it does not
// resolve), its gradient, or its background image.
class TextBackgroundColorModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// How far the text may shrink before it is cut short; any value the node sets is passed on.
class MinimumScaleFactorModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;

    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

} // namespace vitrane::ui
