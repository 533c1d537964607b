#pragma once

#include "viewengine/modifiers/QVModifier.h"

namespace vitrane::ui {

// The room a scroll view keeps around its content or its indicators, as the node's content margin
// says; a margin all around replaces the four sides. Safe to apply to any view: without margins
// the content stays as it is.
class ContentMarginsModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;
};

} // namespace vitrane::ui
